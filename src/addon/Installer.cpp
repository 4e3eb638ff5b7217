#include "addon/Installer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "addon/AddOnFiles.h"
#include "addon/AddOnRegistry.h"
#include "common/Text.h"

namespace orvik::addon {

using platform::kErrorSuccess;
using platform::RootKey;

namespace {

const char* const kSetupSubKey = "\\Setup";

// The list prefixes in the order SaveLists writes them.
struct ListSlot {
    const char* prefix;
    const StringList* list;
};

// The number N when Name is Prefix followed by N in plain decimal (no sign, no
// leading zero); 0 otherwise.
unsigned long NumberAfter(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || !StartsWithText(name, prefix)) return 0;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.front() == '0') return 0;
    unsigned long number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return number;
}

}  // namespace

std::string FolderTag(const std::string& text) {
    std::uint32_t x = 0;
    std::uint32_t sum = 0;
    for (unsigned char c : text) {
        x ^= c;
        sum += c;
        x = (x << 1) | (x >> 31);
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(sum + x));
    return digits;
}

std::string KeyNameFor(const std::string& productTitle, const std::string& location) {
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
    for (int index = list.Count() - 1; index >= 0; --index)
        if (UpperAscii(TextBeforeBracket(list.Get(index))) == key) list.Delete(index);
    list.Add(entry);
}

TInstaller::TInstaller(platform::Platform& platform, const std::string& productTitle, const std::string& location)
    : platform_(platform), productTitle_(productTitle), location_(location) {
    keyName_ = KeyNameFor(productTitle_, location_);
    entryKey_ = std::string(kUninstallKey) + "\\" + keyName_;
    FindInstanceSuffix();
    ReadLists();
}

TInstaller::~TInstaller() {
    if (dirty_) SaveLists();
}

void TInstaller::ReadLists() {
    platform::RegistryA& registry = platform_.registryA;
    platform::RegKey key;
    if (registry.OpenKey(RootKey::LocalMachine, entryKey_ + kSetupSubKey, platform::KeyAccess::All, key) !=
            kErrorSuccess ||
        !key)
        return;
    const auto readList = [&](const char* prefix, StringList& list) {
        for (unsigned long number = 1;; ++number) {
            const std::optional<std::string> entry = QueryText(registry, *key, prefix + std::to_string(number));
            if (!entry) break;
            AddUnique(list, *entry);
        }
    };
    readList("File", files_);
    readList("Dir", dirs_);
    readList("Library", libraries_);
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
        if (path == entryKey_) continue;
        platform::RegKey entry;
        if (registry.OpenKey(RootKey::LocalMachine, path, platform::KeyAccess::All, entry) != kErrorSuccess || !entry)
            continue;
        const std::optional<std::string> displayName = QueryText(registry, *entry, "DisplayName");
        if (!displayName || displayName->compare(0, productTitle_.size(), productTitle_) != 0) continue;
        const std::string bracket = BracketText(*displayName);
        int number = 1;
        if (!bracket.empty() && !TryStrToInt(bracket, number)) number = 0;
        highest = std::max(highest, number);
    }
    if (highest > 0) instanceSuffix_ = " [" + std::to_string(highest + 1) + "]";
}

void TInstaller::RecordFile(const std::string& path) {
    AddUnique(files_, path + " [" + std::to_string(FileStamp(platform_.files, path)) + "]");
    dirty_ = true;
}

void TInstaller::RecordDir(const std::string& path) {
    AddUnique(dirs_, path);
    dirty_ = true;
}

bool TInstaller::InstallRemover(const std::string& path) {
    if (UpperAscii(ExtractFileName(path)) != "VORUZEDI.EXE") return false;
    // The whole Windows folder, however long its path.
    const std::string target = AddBackslash(platform_.shell.WindowsDir()) + kRemoverName;
    if (FileStamp(platform_.files, target) < FileStamp(platform_.files, path))
        platform_.files.CopyFile(path, target, true);
    WriteAddOnEntry();
    return true;
}

bool TInstaller::WriteAddOnEntry() {
    platform::RegistryA& registry = platform_.registryA;
    platform::RegKey key;
    if (registry.CreateKey(RootKey::LocalMachine, entryKey_, key) != kErrorSuccess || !key) return false;
    bool written = SetText(registry, *key, "DisplayName", productTitle_ + instanceSuffix_ + " ");
    written = SetText(registry, *key, "InstallLocation", location_) && written;
    written = SetText(registry, *key, "UninstallString", "voRuzedi \"" + keyName_ + "\"") && written;
    written = SetText(registry, *key, "Publisher", "Marrowind") && written;
    written = SetText(registry, *key, "DisplayVersion", "") && written;
    return written;
}

bool TInstaller::SaveLists() {
    platform::RegistryA& registry = platform_.registryA;
    platform::RegKey key;
    if (registry.CreateKey(RootKey::LocalMachine, entryKey_ + kSetupSubKey, key) != kErrorSuccess || !key) {
        dirty_ = true;
        return false;
    }
    const ListSlot slots[] = {{"Dir", &dirs_}, {"File", &files_}, {"Library", &libraries_}};
    bool result = true;
    for (const ListSlot& slot : slots)
        for (int index = 0; index < slot.list->Count(); ++index)
            if (!SetText(registry, *key, slot.prefix + std::to_string(index + 1), slot.list->Get(index)))
                result = false;

    // Only now drop what lies past the new ends, highest number first, so the
    // numbers stay without gaps even when this is cut short.
    struct Stale {
        unsigned long number;
        std::string name;
    };
    std::vector<Stale> stale;
    for (const std::string& name : ValueNames(registry, *key))
        for (const ListSlot& slot : slots) {
            const unsigned long number = NumberAfter(name, slot.prefix);
            if (number > static_cast<unsigned long>(slot.list->Count())) stale.push_back({number, name});
        }
    std::sort(stale.begin(), stale.end(), [](const Stale& a, const Stale& b) { return a.number > b.number; });
    for (const Stale& value : stale)
        if (registry.DeleteValue(*key, value.name) != kErrorSuccess) result = false;

    dirty_ = !result;
    return result;
}

}  // namespace orvik::addon
