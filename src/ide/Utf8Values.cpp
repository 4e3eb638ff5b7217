// The IDE model's primitives for the texts the IDE keeps for the user (paths,
// Known Packages, palette), over the wide registry view, in UTF-8.
#include <string>

#include "common/Text.h"
#include "common/TextEncoding.h"
#include "ide/IdeText.h"
#include "ide/LibraryInstall.h"

namespace orvik {

namespace {

using platform::KeyAccess;
using platform::RootKey;

// Absence is kept apart from other errors: reads report it as missing, while listing and deleting
// count an absent key as success.
bool IsMissing(long error) { return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound; }

// Values of these types hold UTF-16 data; TryReadUtf8 converts the bytes of any other type through
// the code page.
bool IsTextType(std::uint32_t type) {
    return type == platform::kRegSz || type == platform::kRegExpandSz || type == platform::kRegMultiSz;
}

// REG_SZ data as the IDE model writes it: no terminating zero.
std::string UnterminatedRegSz(const std::string& utf8) {
    // The conversion ends the text with a two-byte zero, which is cut off next: "AB" goes from 6
    // bytes to 4, and an empty text from 2 to 0.
    std::string bytes = ToRegSzBytes(Utf8ToUtf16(utf8));
    bytes.resize(bytes.size() - 2);
    return bytes;
}

}  // namespace

std::wstring TComponentInstall::QualifyKeyWide(const std::string& key) const {
    const std::string qualified = QualifyKey(key);
    // ASCII widened byte by byte is the same text in UTF-16. Higher bytes depend on the code page,
    // so such a key goes through the shell.
    return IsAscii(qualified) ? std::wstring(qualified.begin(), qualified.end()) : shell_.ToWide(qualified);
}

TComponentInstall::ReadOutcome TComponentInstall::TryReadUtf8(RootKey root, const std::string& key,
                                                              const std::string& valueName, std::string& text) const {
    std::uint32_t type = 0;
    return TryReadUtf8(root, key, valueName, text, type);
}

TComponentInstall::ReadOutcome TComponentInstall::TryReadUtf8(RootKey root, const std::string& key,
                                                              const std::string& valueName, std::string& text,
                                                              std::uint32_t& type) const {
    text.clear();
    type = platform::kRegNone;
    platform::RegKey handle;
    const long opened = wideRegistry_.OpenKey(root, QualifyKeyWide(key), KeyAccess::Read, handle);
    if (IsMissing(opened)) return ReadOutcome::KeyMissing;
    if (opened != platform::kErrorSuccess || !handle) return ReadOutcome::Failed;
    platform::RegValue value;
    const long queried = wideRegistry_.QueryValue(*handle, Utf8ToUtf16(valueName), value);
    if (IsMissing(queried)) return ReadOutcome::ValueMissing;
    if (queried != platform::kErrorSuccess) return ReadOutcome::Failed;
    type = value.type;
    if (IsTextType(value.type)) {
        text = Utf16ToUtf8(FromRegSzBytes(value.data));
        return ReadOutcome::Read;
    }
    // Not a text: its bytes, as the 8-bit view would hand them over.
    const std::optional<std::string> converted = CodePageToUtf8(shell_, value.data.substr(0, value.data.find('\0')));
    if (!converted) return ReadOutcome::Failed;
    text = *converted;
    return ReadOutcome::Read;
}

// Drops the outcome, so a missing key, a failed read and an empty value look the same to the
// caller.
std::string TComponentInstall::ReadUtf8(RootKey root, const std::string& key, const std::string& valueName) const {
    std::string text;
    TryReadUtf8(root, key, valueName, text);
    return text;
}

// After a failure part of the way through, the names found so far are still returned.
StringList TComponentInstall::ReadValueNamesUtf8(RootKey root, const std::string& key) const {
    StringList names;
    ListValueNamesUtf8(root, key, names);
    return names;
}

// Appends to the names without clearing them first. False means the list may be incomplete.
bool TComponentInstall::ListValueNamesUtf8(RootKey root, const std::string& key, StringList& names) const {
    platform::RegKey handle;
    const long opened = wideRegistry_.OpenKey(root, QualifyKeyWide(key), KeyAccess::Read, handle);
    // A missing key has no values, so it gives true with nothing added; an open that succeeds
    // without a handle gives false.
    if (opened != platform::kErrorSuccess || !handle) return IsMissing(opened);
    platform::RegNamedValue<wchar_t> entry;
    for (std::uint32_t index = 0;; ++index) {
        const long listed = wideRegistry_.EnumValue(*handle, index, entry);
        if (listed == platform::kErrorNoMoreItems) return true;
        if (listed != platform::kErrorSuccess) return false;
        // The key's default value has an empty name and is left out.
        if (!entry.name.empty()) names.Add(Utf16ToUtf8(entry.name));
    }
}

bool TComponentInstall::WriteUtf8(RootKey root, const std::string& key, const std::string& valueName,
                                  const std::string& value) const {
    return WriteUtf8(root, key, valueName, value, false);
}

bool TComponentInstall::WriteUtf8(RootKey root, const std::string& key, const std::string& valueName,
                                  const std::string& value, bool expand) const {
    // Never create the key (see WriteString).
    platform::RegKey handle;
    if (wideRegistry_.OpenKey(root, QualifyKeyWide(key), KeyAccess::Write, handle) != platform::kErrorSuccess ||
        !handle)
        return false;
    return wideRegistry_.SetValue(*handle, Utf8ToUtf16(valueName), expand ? platform::kRegExpandSz : platform::kRegSz,
                                  UnterminatedRegSz(value)) == platform::kErrorSuccess;
}

bool TComponentInstall::DeleteValueUtf8(RootKey root, const std::string& key, const std::string& valueName) const {
    platform::RegKey handle;
    const long opened = wideRegistry_.OpenKey(root, QualifyKeyWide(key), KeyAccess::Write, handle);
    // Without its key the value is not there either (see DeleteValue).
    if (IsMissing(opened)) return true;
    if (opened != platform::kErrorSuccess || !handle) return false;
    // Only an absent key is turned into success; any error from the deletion itself gives false.
    return wideRegistry_.DeleteValue(*handle, Utf8ToUtf16(valueName)) == platform::kErrorSuccess;
}

}  // namespace orvik
