#include "addon/Installer.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "addon/AddOnFiles.h"
#include "addon/AddOnPaths.h"
#include "addon/AddOnRegistry.h"
#include "common/Kilobytes.h"
#include "common/Text.h"

namespace orvik::addon {

using platform::kErrorSuccess;
using platform::RootKey;

namespace {

const char* const kSetupSubKey = "\\Setup";

}  // namespace

std::string FolderTag(const std::string& text) {
    std::uint32_t x = 0;
    std::uint32_t sum = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        x ^= c;
        sum += c;
        x = (x << 1) | (x >> 31);
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(sum + x));
    return digits;
}

std::string KeyNameFor(const std::string& productTitle, const std::string& location) {
    // Letter case and a trailing "\" are dropped first, so "C:\App\" and "c:\app" lead to the same
    // key and a repeated installation finds its own lists.
    const std::string folder = RemoveBackslash(UpperAscii(location));
    if (folder.empty()) return productTitle;
    return productTitle + " [" + FolderTag(folder) + "]";
}

std::string BracketText(const std::string& text) {
    const size_t at = text.find(" [");
    if (at == std::string::npos) return {};
    std::string inside = text.substr(at + 2);
    if (!text.empty() && text.back() == ']' && !inside.empty()) inside.pop_back();
    return inside;
}

std::string TextBeforeBracket(const std::string& text) {
    const size_t at = text.find(" [");
    return at == std::string::npos ? text : text.substr(0, at);
}

void AddUnique(StringList& list, const std::string& entry) {
    const std::string key = UpperAscii(TextBeforeBracket(entry));
    // Runs from the end so that a deletion does not shift the entries still to be checked. Adding
    // "C:\a.txt [5]" removes "c:\A.TXT [3]", and the new entry goes last.
    for (int index = list.Count() - 1; index >= 0; --index)
        if (UpperAscii(TextBeforeBracket(list.Get(index))) == key) list.Delete(index);
    list.Add(entry);
}

TInstaller::TInstaller(platform::Platform& platform, const std::string& productTitle, const std::string& location)
    : platform_(platform), productTitle_(productTitle), location_(location) {
    // The key names come first: FindInstanceSuffix needs entryKey_ to leave out this installation,
    // and ReadLists opens the subkey below it.
    keyName_ = KeyNameFor(productTitle_, location_);
    entryKey_ = std::string(kUninstallKey) + "\\" + keyName_;
    FindInstanceSuffix();
    ReadLists();
}

TInstaller::~TInstaller() {
    // The result is lost here, so a caller that must know of a failure calls SaveLists itself;
    // after a success dirty_ is clear and nothing is written twice.
    if (dirty_) SaveLists();
}

void TInstaller::ReadLists() {
    platform::RegistryA& registry = platform_.registryA;
    platform::RegKey key;
    if (registry.OpenKey(RootKey::LocalMachine, entryKey_ + kSetupSubKey, platform::KeyAccess::All, key) !=
            kErrorSuccess ||
        !key)
        return;
    // Every numbered value present, gaps and all: stopping at the first gap
    // would let the next save drop records it never saw.
    for (const ListSlot& slot : Slots())
        for (const NumberedText& entry : ReadNumbered(registry, *key, slot.prefix)) {
            // The number is noted even when the text is empty or replaces a duplicate, so that
            // SaveLists can delete the value if the shorter list no longer reaches it.
            slot.stored->insert(entry.number);
            if (!entry.text.empty()) AddUnique(*slot.list, entry.text);
        }
}

void TInstaller::FindInstanceSuffix() {
    instanceSuffix_.clear();
    platform::RegistryA& registry = platform_.registryA;
    std::vector<std::string> names;
    {
        platform::RegKey uninstall;
        if (registry.OpenKey(RootKey::LocalMachine, kUninstallKey, platform::KeyAccess::All, uninstall) !=
                kErrorSuccess ||
            !uninstall)
            return;
        names = SubKeyNames(registry, *uninstall);
    }
    int highest = 0;
    for (const std::string& name : names) {
        const std::string path = std::string(kUninstallKey) + "\\" + name;
        // This installation's own entry must not count, or installing again into the same folder
        // would raise its number.
        if (path == entryKey_) continue;
        platform::RegKey entry;
        if (registry.OpenKey(RootKey::LocalMachine, path, platform::KeyAccess::All, entry) != kErrorSuccess || !entry)
            continue;
        const std::optional<std::string> displayName = QueryText(registry, *entry, "DisplayName");
        if (!displayName || displayName->compare(0, productTitle_.size(), productTitle_) != 0) continue;
        const std::string bracket = BracketText(*displayName);
        int number = 1;
        if (!bracket.empty() && !TryStrToInt(bracket, number)) number = 0;
        // A number that leaves no room for the next one is skipped.
        if (number == std::numeric_limits<int>::max()) continue;
        highest = std::max(highest, number);
    }
    // Another entry whose name has no bracket counts as 1, so this one becomes " [2]"; without
    // other entries the suffix stays empty.
    if (highest > 0) instanceSuffix_ = " [" + std::to_string(highest + 1) + "]";
}

void TInstaller::RecordFile(const std::string& path) {
    // The stamp is read at this moment, so the file must already be written in full; a path that
    // is not found is recorded with "[-1]".
    AddUnique(files_, path + " [" + std::to_string(FileStamp(platform_.files, path)) + "]");
    dirty_ = true;
}

void TInstaller::RecordDir(const std::string& path) {
    AddUnique(dirs_, path);
    dirty_ = true;
}

RemoverStep TInstaller::InstallRemover(const std::string& path) {
    if (UpperAscii(ExtractFileName(path)) != "VORUZEDI.EXE") return RemoverStep::NotRemover;
    const std::string target = RemoverPath();
    if (target.empty()) return RemoverStep::Failed;
    // A missing target has the stamp -1 and so counts as older than a shipped file with a positive
    // stamp. Equal stamps skip the copy.
    if (FileStamp(platform_.files, target) < FileStamp(platform_.files, path) &&
        platform_.files.CopyFile(path, target, true) != kErrorSuccess)
        return RemoverStep::Failed;
    // Also without a copy to make: neither a shipped remover nor one from before.
    if (!platform_.files.FileExists(target)) return RemoverStep::Failed;
    WriteAddOnEntry();
    return RemoverStep::Installed;
}

std::string TInstaller::RemoverPath() {
    // The whole Windows folder, however long its path.
    const std::string windows = platform_.shell.WindowsDir();
    // Callers take the empty text as failure, so no relative path ever reaches the copy or the
    // uninstall command.
    return IsFullPath(windows) ? AddBackslash(windows) + kRemoverName : std::string();
}

bool TInstaller::WriteAddOnEntry() {
    const std::string remover = RemoverPath();
    if (remover.empty()) return false;
    platform::RegistryA& registry = platform_.registryA;
    platform::RegKey key;
    if (registry.CreateKey(RootKey::LocalMachine, entryKey_, key) != kErrorSuccess || !key) return false;
    bool written = SetText(registry, *key, "DisplayName", productTitle_ + instanceSuffix_ + " ");
    written = SetText(registry, *key, "InstallLocation", location_) && written;
    // The quoted full path: a bare name is looked up in the caller's folder and
    // the current folder before the Windows folder.
    const std::string command = "\"" + remover + "\" \"" + keyName_ + "\"";
    written = SetText(registry, *key, "UninstallString", command) && written;
    written = SetText(registry, *key, "Publisher", "Marrowind") && written;
    written = SetText(registry, *key, "DisplayVersion", displayVersion_) && written;
    // The remover asks nothing and shows nothing: its command is the quiet one too.
    written = SetText(registry, *key, "QuietUninstallString", command) && written;
    written = SetText(registry, *key, "DisplayIcon", remover) && written;
    written = SetDword(registry, *key, "EstimatedSize", EstimatedSizeKB()) && written;
    return written;
}

std::uint32_t TInstaller::EstimatedSizeKB() {
    std::uint64_t bytes = 0;
    for (const std::string& entry : files_.Lines())
        for (const platform::FindEntry& found : platform_.files.Find(TextBeforeBracket(entry)))
            if (!found.IsFolder()) bytes += found.size;
    return InstalledSizeKB(bytes);
}

void TInstaller::UpdateEstimatedSize() {
    platform::RegistryA& registry = platform_.registryA;
    platform::RegKey key;
    // Only an entry that is there (the lists' key alone is none): the size never makes one.
    if (registry.OpenKey(RootKey::LocalMachine, entryKey_, platform::KeyAccess::All, key) == kErrorSuccess && key &&
        QueryText(registry, *key, "DisplayName"))
        SetDword(registry, *key, "EstimatedSize", EstimatedSizeKB());
}

bool TInstaller::SaveLists() {
    platform::RegistryA& registry = platform_.registryA;
    platform::RegKey key;
    if (registry.CreateKey(RootKey::LocalMachine, entryKey_ + kSetupSubKey, key) != kErrorSuccess || !key) {
        dirty_ = true;
        return false;
    }
    bool result = true;
    for (const ListSlot& slot : Slots())
        for (int index = 0; index < slot.list->Count(); ++index) {
            const unsigned long number = static_cast<unsigned long>(index) + 1;
            if (SetText(registry, *key, slot.prefix + std::to_string(number), slot.list->Get(index))) {
                slot.stored->insert(number);
            } else {
                result = false;
            }
        }

    // Only now drop what was read and lies past the new end, highest number
    // first, so the numbers stay without gaps even when this is cut short.
    for (const ListSlot& slot : Slots()) {
        const unsigned long count = static_cast<unsigned long>(slot.list->Count());
        while (!slot.stored->empty() && *slot.stored->rbegin() > count) {
            const unsigned long number = *slot.stored->rbegin();
            if (registry.DeleteValue(*key, slot.prefix + std::to_string(number)) != kErrorSuccess) {
                result = false;
                break;
            }
            slot.stored->erase(number);
        }
    }

    dirty_ = !result;
    if (result) UpdateEstimatedSize();
    return result;
}

}  // namespace orvik::addon
