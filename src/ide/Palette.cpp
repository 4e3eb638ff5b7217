#include "ide/Palette.h"

#include <algorithm>
#include <vector>

#include "common/StringList.h"
#include "common/Text.h"
#include "ide/IdeKeys.h"
#include "ide/LibraryInstall.h"

namespace orvik {

namespace {

using platform::KeyAccess;
using platform::RootKey;

const char kAnchorPage[] = "DATA CONTROLS";
// Below the palette key: the pages a move has still to set again.
const wchar_t kSavedPagesKey[] = L"\\Orvik page move";
// The value that says the list of pages to move is saved whole.
const wchar_t kSavedComplete[] = L"complete";

// Every value of the key, in enumeration order; true with none when the key is
// missing, false when it could not be read whole.
bool ReadValues(platform::RegistryW& registry, const std::wstring& key,
                std::vector<platform::RegNamedValue<wchar_t>>& values) {
    platform::RegKey reader;
    const long opened = registry.OpenKey(RootKey::CurrentUser, key, KeyAccess::Read, reader);
    if (opened == platform::kErrorFileNotFound || opened == platform::kErrorPathNotFound) return true;
    if (opened != platform::kErrorSuccess || !reader) return false;
    for (std::uint32_t index = 0;; ++index) {
        platform::RegNamedValue<wchar_t> value;
        const long result = registry.EnumValue(*reader, index, value);
        if (result == platform::kErrorNoMoreItems) return true;
        if (result != platform::kErrorSuccess) return false;
        values.push_back(std::move(value));
    }
}
const char kFixedPage[] = "DATA ACCESS";

// The unit of the library's classes, for the unit-qualified entries of version 6 and later.
std::string UnitPrefix(const std::string& className) {
    const std::string upper = UpperAscii(className);
    if (upper == "TQUARRYNAVIGATOR") return "QuarryNavigator";
    if (upper == "TQUARRYDATASET") return "QuarryData";
    if (StartsWithText(upper, "TQUARRY")) return "Quarry";
    return {};
}

// Names as the wide view lists them; compared with ASCII case folded, as the
// 8-bit names are.
bool SameName(const std::wstring& a, const std::wstring& b) { return SameTextAscii(Utf16ToUtf8(a), Utf16ToUtf8(b)); }

int FindValue(const std::vector<platform::RegNamedValue<wchar_t>>& values, const std::wstring& name) {
    for (size_t i = 0; i < values.size(); ++i)
        if (SameName(values[i].name, name)) return static_cast<int>(i);
    return -1;
}

// The name a value to move is saved under: its place in the move, then its name.
std::wstring SavedName(size_t index, const std::wstring& name) {
    std::wstring number = std::to_wstring(index);
    return std::wstring(4 - std::min<size_t>(4, number.size()), L'0') + number + L" " + name;
}

// Sets each value again, in order, which puts it at the end of the key's
// order: with its text now when the page is there (deleted first), else with
// the saved one. False at the first failure.
bool SetAgainInOrder(platform::RegistryW& registry, platform::RegKeyHandle& writer,
                     const std::vector<platform::RegNamedValue<wchar_t>>& now,
                     const std::vector<platform::RegNamedValue<wchar_t>>& moving) {
    for (const auto& value : moving) {
        if (value.name.empty()) continue;
        const int at = FindValue(now, value.name);
        const platform::RegValue& source = at >= 0 ? now[static_cast<size_t>(at)].value : value.value;
        if (at >= 0) {
            const long deleted = registry.DeleteValue(writer, value.name);
            if (deleted != platform::kErrorSuccess && deleted != platform::kErrorFileNotFound) return false;
        }
        if (registry.SetValue(writer, value.name, source.type, source.data) != platform::kErrorSuccess &&
            registry.SetValue(writer, value.name, source.type, source.data) != platform::kErrorSuccess)
            return false;  // one more try before giving up; the saved copy keeps the page
    }
    return true;
}

}  // namespace

std::string PaletteEntryFor(int version, const std::string& className) {
    if (version < 6 || className.find('.') != std::string::npos) return className;
    const std::string prefix = UnitPrefix(className);
    return prefix.empty() ? className : prefix + "." + className;
}

bool PaletteListHolds(const std::string& classList, const std::string& entry) {
    const std::string wanted = Trim(entry);
    if (wanted.empty()) return false;
    const StringList entries = SplitList(classList);
    for (const std::string& piece : entries.Lines())
        if (SameTextAscii(piece, wanted)) return true;
    return false;
}

bool PlacePaletteValue(platform::RegistryW& registry, const std::wstring& paletteKey, const std::string& pageName) {
    if (pageName.empty() || SameTextAscii(pageName, kFixedPage)) return true;

    // Everything is read before anything is changed; a value that cannot be
    // read whole leaves the key as it is.
    std::vector<platform::RegNamedValue<wchar_t>> values;
    {
        platform::RegKey reader;
        if (registry.OpenKey(RootKey::CurrentUser, paletteKey, KeyAccess::Read, reader) != platform::kErrorSuccess ||
            !reader)
            return true;
        for (std::uint32_t index = 0;; ++index) {
            platform::RegNamedValue<wchar_t> value;
            const long result = registry.EnumValue(*reader, index, value);
            if (result == platform::kErrorNoMoreItems) break;
            if (result != platform::kErrorSuccess) return false;
            values.push_back(std::move(value));
        }
    }
    if (values.size() < 2) return true;

    std::vector<platform::RegNamedValue<wchar_t>> wanted = values;
    const int page = FindValue(wanted, Utf8ToUtf16(pageName));
    if (page < 0) return true;
    const platform::RegNamedValue<wchar_t> moved = wanted[static_cast<size_t>(page)];
    wanted.erase(wanted.begin() + page);
    const int anchor = FindValue(wanted, Utf8ToUtf16(kAnchorPage));
    if (anchor < 0) return true;
    wanted.insert(wanted.begin() + anchor + 1, moved);

    // Values already in their place at the front stay; each later one is set
    // again after deleting it, which puts it at the end of the order.
    size_t keep = 0;
    while (keep < values.size() && SameName(values[keep].name, wanted[keep].name)) ++keep;
    if (keep == values.size()) return true;

    platform::RegKey writer;
    if (registry.OpenKey(RootKey::CurrentUser, paletteKey, KeyAccess::Write, writer) != platform::kErrorSuccess ||
        !writer)
        return false;
    // Every value to move is saved first, in order, in a key of its own: a
    // run stopped or failed anywhere in the move leaves it there, and the next
    // run finishes the move from it (RepairPaletteMove), so no page is lost
    // and the user's pages end in their order.
    const std::wstring savedKey = paletteKey + kSavedPagesKey;
    std::vector<platform::RegNamedValue<wchar_t>> moving(wanted.begin() + static_cast<std::ptrdiff_t>(keep),
                                                         wanted.end());
    {
        platform::RegKey saved;
        bool savedAll =
            registry.CreateKey(RootKey::CurrentUser, savedKey, saved) == platform::kErrorSuccess && saved != nullptr;
        for (size_t i = 0; savedAll && i < moving.size(); ++i) {
            const auto save = [&] {
                return registry.SetValue(*saved, SavedName(i, moving[i].name), moving[i].value.type,
                                         moving[i].value.data) == platform::kErrorSuccess;
            };
            savedAll = save() || save();  // one more try, as for every write of the move
        }
        // Only a whole list may be replayed: the mark comes last.
        if (savedAll)
            savedAll =
                registry.SetValue(*saved, kSavedComplete, platform::kRegSz, std::string()) == platform::kErrorSuccess;
        if (!savedAll) {
            saved.reset();
            registry.DeleteKey(RootKey::CurrentUser, savedKey);  // nothing has moved yet
            return false;
        }
    }
    if (!SetAgainInOrder(registry, *writer, values, moving)) return false;
    return registry.DeleteKey(RootKey::CurrentUser, savedKey) == platform::kErrorSuccess;
}

bool RepairPaletteMove(platform::RegistryW& registry, const std::wstring& paletteKey) {
    const std::wstring savedKey = paletteKey + kSavedPagesKey;
    std::vector<platform::RegNamedValue<wchar_t>> saved;
    if (!ReadValues(registry, savedKey, saved)) return false;
    // Without the mark the list was cut short while it was saved, before
    // anything moved: there is nothing to finish.
    const int mark = FindValue(saved, kSavedComplete);
    if (mark < 0) saved.clear();
    if (!saved.empty()) saved.erase(saved.begin() + mark);
    if (saved.empty()) {
        const long deleted = registry.DeleteKey(RootKey::CurrentUser, savedKey);
        return deleted == platform::kErrorSuccess || deleted == platform::kErrorFileNotFound ||
               deleted == platform::kErrorPathNotFound;
    }
    // In the order they were saved (Wine lists a key's values by name, which
    // the number in front keeps in that order too), under their own names.
    std::sort(saved.begin(), saved.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (auto& value : saved) value.name = value.name.size() > 5 ? value.name.substr(5) : std::wstring();
    std::vector<platform::RegNamedValue<wchar_t>> pages;
    if (!ReadValues(registry, paletteKey, pages)) return false;
    platform::RegKey writer;
    if (registry.OpenKey(RootKey::CurrentUser, paletteKey, KeyAccess::Write, writer) != platform::kErrorSuccess ||
        !writer)
        return false;
    if (!SetAgainInOrder(registry, *writer, pages, saved)) return false;
    return registry.DeleteKey(RootKey::CurrentUser, savedKey) == platform::kErrorSuccess;
}

bool TComponentInstall::RepairPalette() const { return RepairPaletteMove(WideRegistry(), QualifyKeyWide(kPaletteKey)); }

// ---- TComponentInstall: Known Packages and palette

bool TComponentInstall::RegisterPackage(const std::string& PackageFile, const std::string& Description) const {
    if (PackageFile.empty()) return true;
    return WriteUtf8(RootKey::CurrentUser, kKnownPackagesKey, PackageFile, Description);
}

bool TComponentInstall::RegisterPackage64(const std::string& PackageFile, const std::string& Description) const {
    if (PackageFile.empty()) return true;
    return WriteUtf8(RootKey::CurrentUser, kKnownPackages64Key, PackageFile, Description);
}

bool TComponentInstall::AddToPalette(const std::string& PageName, const std::string& ClassName) const {
    if (ClassName.empty()) return true;
    // The unnamed value is no palette page.
    if (PageName.empty()) return false;
    const std::string entry = PaletteEntryFor(Version, ClassName);
    // Written back after a failed read, the page would hold this class alone.
    std::string current;
    if (TryReadUtf8(RootKey::CurrentUser, kPaletteKey, PageName, current) == ReadOutcome::Failed) return false;
    if (PaletteListHolds(current, entry)) return true;
    if (!current.empty() && current.back() != ';') current += ';';
    current += entry + ";";
    return WriteUtf8(RootKey::CurrentUser, kPaletteKey, PageName, current);
}

void TComponentInstall::PlacePalettePage(const std::string& PageName) const {
    PlacePaletteValue(WideRegistry(), QualifyKeyWide(kPaletteKey), PageName);
}

}  // namespace orvik
