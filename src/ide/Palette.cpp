#include "ide/Palette.h"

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
    for (size_t i = keep; i < wanted.size(); ++i) {
        const auto& value = wanted[i];
        if (registry.DeleteValue(*writer, value.name) != platform::kErrorSuccess) return false;
        if (registry.SetValue(*writer, value.name, value.value.type, value.value.data) != platform::kErrorSuccess) {
            // One more try before giving up: the value exists nowhere else now.
            if (registry.SetValue(*writer, value.name, value.value.type, value.value.data) != platform::kErrorSuccess)
                return false;
        }
    }
    return true;
}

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
