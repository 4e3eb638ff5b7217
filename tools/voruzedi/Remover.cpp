/*
 * Uninstalls one add-on from what its uninstall entry in the registry recorded. RemoveAddOn checks
 * the key name's form, loads the entry into a Record, handles the files, then the folders, and
 * deletes the entry last. A file is touched only below a folder which the record itself names, and
 * its recorded stamp decides between deletion and the recycle bin. Counts and the exit code gather
 * in one Outcome. While a file could not be removed the entry stays, so the record is still there
 * for another run.
 */
#include "Remover.h"

#include <algorithm>

#include "addon/AddOnFiles.h"
#include "addon/AddOnPaths.h"
#include "addon/AddOnRegistry.h"
#include "addon/Installer.h"
#include "common/Text.h"

namespace voruzedi {

namespace {

namespace addon = orvik::addon;
namespace platform = orvik::platform;
using platform::kErrorSuccess;
using platform::RootKey;

// Capital letters only: a tag written with "a" to "f" is not accepted.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Filled by ReadRecord: the location from the entry itself, both lists from its Setup subkey. The
// file texts still carry their bracketed stamp, which RemoveFile splits off.
struct Record {
    std::string location;  // InstallLocation; empty when the entry has none
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// What the entry records; false (with the exit code) when it is none of the add-on's.
bool ReadRecord(platform::RegistryA& registry, const std::string& entryPath, const std::string& keyName, Record& record,
                int& exitCode) {
    platform::RegKey entry;
    if (registry.OpenKey(RootKey::LocalMachine, entryPath, platform::KeyAccess::Read, entry) != kErrorSuccess ||
        !entry) {
        exitCode = kNoEntry;
        return false;
    }
    // Set ahead of the checks below, so each early return from here on reports it. On success
    // RemoveAddOn replaces it with the final code.
    exitCode = kNotAddOn;
    record.location = addon::QueryText(registry, *entry, "InstallLocation").value_or(std::string());
    // The tag in the name is the folder's: an entry naming another folder is not this one.
    if (!record.location.empty() && addon::KeyNameFor(kProductTitle, record.location) != keyName) return false;
    platform::RegKey setup;
    if (registry.OpenSubKey(*entry, "Setup", platform::KeyAccess::Read, setup) != kErrorSuccess || !setup) return false;
    for (const addon::NumberedText& value : addon::ReadNumbered(registry, *setup, "File"))
        record.files.push_back(value.text);
    for (const addon::NumberedText& value : addon::ReadNumbered(registry, *setup, "Dir"))
        record.folders.push_back(value.text);
    return true;
}

// With no folders the answer is false, so a record without a full folder path gets no file
// removed.
bool InsideAny(const std::string& path, const std::vector<std::string>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const std::string& folder) { return addon::LiesBelow(path, folder); });
}

// Handles one recorded file and raises at most one counter: a file already gone counts nowhere.
// One outside the roots is counted but not as left, so it does not keep the entry from being
// deleted.
void RemoveFile(platform::Platform& platform, const std::string& entry, const std::vector<std::string>& roots,
                Outcome& outcome) {
    const std::string path = addon::TextBeforeBracket(entry);
    if (!InsideAny(path, roots)) {
        ++outcome.filesOutside;
        return;
    }
    if (!platform.files.FileExists(path)) return;
    int recorded = 0;
    // A stamp that is missing or not a number counts as changed, which sends the file to the
    // recycle bin instead of deleting it.
    const bool unchanged =
        orvik::TryStrToInt(addon::BracketText(entry), recorded) && recorded == addon::FileStamp(platform.files, path);
    if (unchanged) {
        // Windows refuses to delete a read-only file, so the attributes are reset first.
        platform.files.SetAttributes(path, platform::kAttrNormal);
        if (platform.files.DeleteFile(path) == kErrorSuccess) {
            ++outcome.filesDeleted;
            return;
        }
    } else if (platform.shell.RecycleFile(path) && !platform.files.FileExists(path)) {
        // Changed or replaced since: the user may want it back.
        ++outcome.filesRecycled;
        return;
    }
    ++outcome.filesLeft;
}

}  // namespace

bool IsAddOnKeyName(const std::string& keyName) {
    const std::string title = kProductTitle;
    if (keyName == title) return true;
    const std::string open = title + " [";
    // Nine more characters are eight hex digits and the closing bracket, so the title followed by
    // " [0012ABCF]" fits and a seven-digit tag does not.
    if (keyName.size() != open.size() + 9 || keyName.compare(0, open.size(), open) != 0 || keyName.back() != ']')
        return false;
    return std::all_of(keyName.begin() + static_cast<long>(open.size()), keyName.end() - 1, IsHexDigit);
}

Outcome RemoveAddOn(platform::Platform& platform, const std::string& keyName) {
    Outcome outcome;
    if (keyName.empty()) {
        outcome.exitCode = kUsage;
        return outcome;
    }
    // Checked before the name becomes part of a registry path: a name with a backslash, which
    // would lead to a deeper key, ends here.
    if (!IsAddOnKeyName(keyName)) {
        outcome.exitCode = kNotAddOn;
        return outcome;
    }
    const std::string entryPath = std::string(addon::kUninstallKey) + "\\" + keyName;
    Record record;
    if (!ReadRecord(platform.registryA, entryPath, keyName, record, outcome.exitCode)) return outcome;

    // The add-on's folders: the one the entry names and the ones its setup made.
    std::vector<std::string> roots;
    // Relative or empty paths never become roots, since they would depend on the current folder.
    if (addon::IsFullPath(record.location)) roots.push_back(record.location);
    for (const std::string& folder : record.folders)
        if (addon::IsFullPath(folder)) roots.push_back(folder);

    // Files go before folders, because a folder can only be removed once it is empty.
    for (const std::string& entry : record.files) RemoveFile(platform, entry, roots, outcome);

    // Deepest first, so a folder's recorded subfolders go before it; folders
    // that still hold something (the user's own files) stay.
    std::vector<std::string> folders;
    for (const std::string& folder : record.folders)
        if (addon::IsFullPath(folder)) folders.push_back(orvik::RemoveBackslash(folder));
    // A subfolder's path is longer than its parent's, so length is enough: "C:\Lib\Units" (12)
    // comes before "C:\Lib" (6). The order among unrelated folders does not matter.
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : folders)
        if (platform.files.FolderExists(folder) && platform.files.RemoveFolder(folder) == kErrorSuccess)
            ++outcome.foldersRemoved;

    // Only files decide this; a folder that stays behind does not keep the entry.
    if (outcome.filesLeft > 0) {
        outcome.exitCode = kFilesRemain;
        return outcome;
    }
    // The subkey goes first, as the Windows RegDeleteKey call does not delete a key that still has
    // subkeys.
    platform.registryA.DeleteKey(RootKey::LocalMachine, entryPath + "\\Setup");
    platform.registryA.DeleteKey(RootKey::LocalMachine, entryPath);
    outcome.exitCode = kRemoved;
    return outcome;
}

// Joins the arguments with single spaces, so a key name typed without quotes, split before its
// "[", becomes whole again. No arguments give an empty name, which RemoveAddOn answers with
// kUsage.
std::string KeyNameFromArguments(const std::vector<std::string>& arguments) {
    std::string name;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) name += ' ';
        name += arguments[i];
    }
    return name;
}

}  // namespace voruzedi
