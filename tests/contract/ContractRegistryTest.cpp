// What the installer relies on the registry to do, stated once and run against
// every platform implementation (natively the in-memory one, under Wine the
// Win32 one). Uses only MakeContractWorld() and the seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contract/ContractWorld.h"

namespace orvik::contract {
namespace {

using platform::KeyAccess;
using platform::RegKey;
using platform::RegValue;
using platform::RootKey;

// UTF-16LE bytes of a text, as the wide view stores strings.
std::string Le(std::u16string_view text) {
    // The low byte goes first, so U+20AC is stored as AC 20 whatever the byte order of the build
    // machine.
    std::string bytes;
    for (char16_t u : text) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

// Copies unit by unit, so a surrogate pair stays two elements even where wchar_t is 32 bits wide.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

// Every test gets its own world, and both views reach the same registry through it. That is what
// lets a test write through one view and check through the other. The helpers take paths relative
// to kBase, the only place the tests may write, and report failures with the relative path.
class ContractRegistry : public ::testing::Test {
protected:
    void SetUp() override { world_ = MakeContractWorld(); }

    platform::RegistryA& A() { return world_->Get().registryA; }
    platform::RegistryW& W() { return world_->Get().registryW; }

    static std::string Path(const std::string& sub) { return std::string(kBase) + "\\" + sub; }
    // Widens char by char, which is right for ASCII only; a byte from 0x80 up would not become its
    // code page character.
    static std::wstring WidePath(const std::string& sub) {
        const std::string p = Path(sub);
        return std::wstring(p.begin(), p.end());
    }

    // Creates the key with any parents it lacks: Create("Tree\\A\\B") is relied on to make Tree
    // and Tree\\A too. It uses EXPECT because a gtest ASSERT cannot return from a function with a
    // result. After a failure the returned key is empty, so ASSERT_TRUE at the caller stops the
    // test before the handle is dereferenced.
    RegKey Create(const std::string& sub) {
        RegKey key;
        EXPECT_EQ(A().CreateKey(RootKey::CurrentUser, Path(sub), key), platform::kErrorSuccess) << sub;
        return key;
    }
    // Callers often dereference the result inside a larger expression. The temporary RegKey lives
    // until the end of that full expression, so the handle stays open for the call it is passed
    // to.
    RegKey OpenA(const std::string& sub, KeyAccess access = KeyAccess::Read) {
        RegKey key;
        EXPECT_EQ(A().OpenKey(RootKey::CurrentUser, Path(sub), access, key), platform::kErrorSuccess) << sub;
        return key;
    }
    RegKey OpenW(const std::string& sub, KeyAccess access = KeyAccess::Read) {
        RegKey key;
        EXPECT_EQ(W().OpenKey(RootKey::CurrentUser, WidePath(sub), access, key), platform::kErrorSuccess) << sub;
        return key;
    }
    // Treats every failure to open as absence, not just a missing key. It only opens, so the check
    // itself does not bring the key into being.
    bool KeyExists(const std::string& sub) {
        RegKey key;
        return A().OpenKey(RootKey::CurrentUser, Path(sub), KeyAccess::Read, key) == platform::kErrorSuccess;
    }

    // Counts up from index 0 and stops at the first status other than success. A handle without
    // read access therefore gives an empty list, not a reported error, and the caller's comparison
    // is what fails.
    std::vector<std::string> ValueNamesA(platform::RegKeyHandle& key) {
        std::vector<std::string> names;
        platform::RegNamedValue<char> v;
        for (std::uint32_t i = 0; A().EnumValue(key, i, v) == platform::kErrorSuccess; ++i) names.push_back(v.name);
        return names;
    }
    std::vector<std::wstring> ValueNamesW(platform::RegKeyHandle& key) {
        std::vector<std::wstring> names;
        platform::RegNamedValue<wchar_t> v;
        for (std::uint32_t i = 0; W().EnumValue(key, i, v) == platform::kErrorSuccess; ++i) names.push_back(v.name);
        return names;
    }
    std::vector<std::string> SubKeysA(platform::RegKeyHandle& key) {
        std::vector<std::string> names;
        std::string name;
        for (std::uint32_t i = 0; A().EnumKey(key, i, name) == platform::kErrorSuccess; ++i) names.push_back(name);
        return names;
    }
    std::vector<std::wstring> SubKeysW(platform::RegKeyHandle& key) {
        std::vector<std::wstring> names;
        std::wstring name;
        for (std::uint32_t i = 0; W().EnumKey(key, i, name) == platform::kErrorSuccess; ++i) names.push_back(name);
        return names;
    }

    static constexpr const char* kBase = "Software\\OrvikContract";
    std::unique_ptr<ContractWorld> world_;
};

// Meant for ASCII names, where each char and its wide character have the same number.
std::vector<std::wstring> Widen(const std::vector<std::string>& names) {
    std::vector<std::wstring> out;
    for (const auto& n : names) out.emplace_back(n.begin(), n.end());
    return out;
}

// Strings written through the 8-bit view are stored as UTF-16 exactly as given:
// no terminating zero is added or removed, code page characters are converted,
// and binary data is left alone.
TEST_F(ContractRegistry, DataWrittenThrough8BitViewReadsBackExactlyThroughBothViews) {
    // The 8-bit view has to return `written` unchanged, so a row needs a separate expectation only
    // for the wide view.
    struct Case {
        const char* label;
        std::uint32_t type;
        std::string written;  // through RegistryA
        std::string wide;     // bytes the wide view reads
    };
    // Texts with zeros inside carry an explicit length, since a string built from a plain literal
    // would end at the first zero: "a\0bc\0\0" with length 6 keeps all six bytes and becomes
    // twelve wide ones. The order of the rows matters, because the enumeration check at the end
    // picks the code page row by its index.
    const Case cases[] = {
        {"REG_SZ without terminator", platform::kRegSz, "C:\\Lib", Le(u"C:\\Lib")},
        {"REG_SZ with terminator", platform::kRegSz, std::string("C:\\Lib\0", 7), Le(std::u16string(u"C:\\Lib\0", 7))},
        {"empty REG_SZ", platform::kRegSz, "", ""},
        {"code page characters", platform::kRegSz, "\x80 \xC4\xE9", Le(u"\u20AC \u00C4\u00E9")},
        {"REG_EXPAND_SZ without terminator", platform::kRegExpandSz, "%APPDATA%\\X", Le(u"%APPDATA%\\X")},
        {"REG_MULTI_SZ", platform::kRegMultiSz, std::string("a\0bc\0\0", 6), Le(std::u16string(u"a\0bc\0\0", 6))},
        {"REG_BINARY is not converted", platform::kRegBinary, "\x80\xC4\x01", "\x80\xC4\x01"},
    };
    RegKey key = Create("Data");
    ASSERT_TRUE(key);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The names run V0, V1, V2 and so on in row order, so creation order and name order are
        // the same.
        const std::string name = std::string("V").append(std::to_string(n++));
        ASSERT_EQ(A().SetValue(*key, name, c.type, c.written), platform::kErrorSuccess);

        RegValue a;
        ASSERT_EQ(A().QueryValue(*key, name, a), platform::kErrorSuccess);
        EXPECT_EQ(a.type, c.type);
        EXPECT_EQ(Hex(a.data), Hex(c.written));

        // Reads through a second handle while the first is still open, so the written value must
        // be visible without closing the writer.
        RegKey wideKey = OpenW("Data");
        ASSERT_TRUE(wideKey);
        RegValue w;
        ASSERT_EQ(W().QueryValue(*wideKey, std::wstring(name.begin(), name.end()), w), platform::kErrorSuccess);
        EXPECT_EQ(w.type, c.type);
        EXPECT_EQ(Hex(w.data), Hex(c.wide));
    }
    // Enumeration hands out the same converted data as a query.
    platform::RegNamedValue<char> v;
    // Index 3 is the code page row on every platform because the names sort in the order they were
    // created. Its four bytes must come back as four bytes, not as the eight of the stored UTF-16.
    ASSERT_EQ(A().EnumValue(*key, 3, v), platform::kErrorSuccess);
    EXPECT_EQ(v.name, "V3");
    EXPECT_EQ(Hex(v.value.data), Hex("\x80 \xC4\xE9"));
}

TEST_F(ContractRegistry, WideDataAndNamesReadBackThrough8BitView) {
    RegKey wideKey;
    ASSERT_EQ(W().CreateKey(RootKey::CurrentUser, WidePath("Wide"), wideKey), platform::kErrorSuccess);
    ASSERT_EQ(W().SetValue(*wideKey, Wide(u"Gr\u00F6\u00DFe"), platform::kRegSz, Le(u"Wert\u00E4\u20AC")),
              platform::kErrorSuccess);
    ASSERT_EQ(A().SetValue(*OpenA("Wide", KeyAccess::Write), "Name\xE9", platform::kRegSz, "x"),
              platform::kErrorSuccess);

    RegKey key = OpenA("Wide");
    RegValue a;
    ASSERT_EQ(A().QueryValue(*key,
                             "Gr\xF6\xDF"
                             "e",
                             a),
              platform::kErrorSuccess);
    EXPECT_EQ(Hex(a.data), Hex("Wert\xE4\x80"));
    EXPECT_EQ(ValueNamesA(*key), (std::vector<std::string>{"Gr\xF6\xDF"
                                                           "e",
                                                           "Name\xE9"}));
    EXPECT_EQ(ValueNamesW(*OpenW("Wide")), (std::vector<std::wstring>{Wide(u"Gr\u00F6\u00DFe"), Wide(u"Name\u00E9")}));
}

// Windows lists values in the order they were created (overwriting keeps the
// place, deleting and adding again moves to the end); Wine keeps them sorted by
// name. The in-memory platform follows Windows.
TEST_F(ContractRegistry, ValuesEnumerateInCreationOrderOnWindowsAndByNameOnWine) {
    // Selects which of the two expected lists applies in every stage below.
    const bool sorted = world_->ValuesSortedByName();
    RegKey key = Create("Order");
    ASSERT_TRUE(key);
    // These names tell three orders apart: creation gives Zeta, alpha, Mid; sorting without case
    // gives alpha, Mid, Zeta; and a plain byte sort would give Mid, Zeta, alpha.
    for (const char* name : {"Zeta", "alpha", "Mid"}) ASSERT_EQ(A().SetValue(*key, name, platform::kRegSz, "1"), 0);

    struct Stage {
        const char* label;
        std::vector<std::string> creationOrder;
        std::vector<std::string> byName;
    };
    // Opens new read handles for each stage, so it sees what is stored now while `key` is still
    // open for the next change.
    auto check = [&](const Stage& s) {
        SCOPED_TRACE(s.label);
        const auto& expected = sorted ? s.byName : s.creationOrder;
        EXPECT_EQ(ValueNamesA(*OpenA("Order")), expected);
        EXPECT_EQ(ValueNamesW(*OpenW("Order")), Widen(expected));
    };
    check({"created", {"Zeta", "alpha", "Mid"}, {"alpha", "Mid", "Zeta"}});

    // Overwriting in another letter case keeps the place and the first spelling.
    ASSERT_EQ(A().SetValue(*key, "MID", platform::kRegSz, "2"), 0);
    check({"overwritten", {"Zeta", "alpha", "Mid"}, {"alpha", "Mid", "Zeta"}});
    RegValue v;
    // A third spelling finds the value, and the data is that of the overwrite although the listed
    // name is still the first one.
    ASSERT_EQ(A().QueryValue(*key, "mid", v), 0);
    EXPECT_EQ(v.data, "2");

    ASSERT_EQ(A().DeleteValue(*key, "ALPHA"), 0);
    check({"deleted", {"Zeta", "Mid"}, {"Mid", "Zeta"}});
    // Deletion also forgets the old spelling, so the value returns as "Alpha" and, in creation
    // order, at the end.
    ASSERT_EQ(A().SetValue(*key, "Alpha", platform::kRegSz, "3"), 0);
    check({"added again", {"Zeta", "Mid", "Alpha"}, {"Alpha", "Mid", "Zeta"}});

    // Leaves two values at indexes 0 and 1, which makes index 2 the first one past the end.
    ASSERT_EQ(A().DeleteValue(*key, "Alpha"), 0);
    EXPECT_EQ(A().DeleteValue(*key, "Alpha"), platform::kErrorFileNotFound);
    platform::RegNamedValue<char> past;
    EXPECT_EQ(A().EnumValue(*key, 2, past), platform::kErrorNoMoreItems);
}

// Subkeys are listed sorted by name ignoring case, on Windows and Wine alike.
TEST_F(ContractRegistry, SubkeysEnumerateSortedIgnoringCase) {
    for (const char* name : {"beta", "Gamma10", "Alpha", "gamma2", "delta"})
        ASSERT_TRUE(Create(std::string("Keys\\") + name));
    const std::vector<std::string> expected = {"Alpha", "beta", "delta", "Gamma10", "gamma2"};
    EXPECT_EQ(SubKeysA(*OpenA("Keys")), expected);
    EXPECT_EQ(SubKeysW(*OpenW("Keys")), Widen(expected));

    ASSERT_EQ(A().DeleteKey(RootKey::CurrentUser, Path("Keys\\BETA")), 0);
    ASSERT_TRUE(Create("Keys\\Beta"));
    EXPECT_EQ(SubKeysA(*OpenA("Keys")), (std::vector<std::string>{"Alpha", "Beta", "delta", "Gamma10", "gamma2"}));
    std::string past;
    EXPECT_EQ(A().EnumKey(*OpenA("Keys"), 5, past), platform::kErrorNoMoreItems);
}

// An implementation that reads into a fixed buffer has to grow it to pass. The text comes to 5012
// bytes and the name to 1508 characters, which is 116 repeats of 13 and still below the registry's
// limit for value names.
TEST_F(ContractRegistry, LongDataAndLongNamesAreReadWhole) {
    std::string text;
    // The running number makes each piece different, so a lost or repeated piece cannot go
    // unnoticed.
    for (int i = 0; text.size() < 5000; ++i) text.append("C:\\Folder").append(std::to_string(i)).append(";");
    std::string binary(4099, '\0');
    // The pattern goes through all 256 byte values, zeros included, before it repeats, so the data
    // can only be read whole by its size and not up to a terminator.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
    std::string longName;
    while (longName.size() < 1500) longName += "LongValueName";
    const std::wstring wideLongName(longName.begin(), longName.end());

    RegKey key = Create("Long");
    ASSERT_TRUE(key);
    ASSERT_EQ(A().SetValue(*key, longName, platform::kRegSz, text), 0);
    ASSERT_EQ(A().SetValue(*key, "Binary", platform::kRegBinary, binary), 0);

    RegValue v;
    ASSERT_EQ(A().QueryValue(*key, longName, v), 0);
    EXPECT_EQ(v.data, text);
    ASSERT_EQ(A().QueryValue(*key, "Binary", v), 0);
    EXPECT_EQ(v.data, binary);

    // Enumeration hands out the whole name and data (in either order: see ValuesSortedByName).
    const std::uint32_t longIndex = world_->ValuesSortedByName() ? 1 : 0;
    platform::RegNamedValue<char> a;
    // "Binary" sorts before "LongValueName...", so the long value is at index 1 in a sorted list
    // and at 0 in creation order. With two values in the key, 1 - longIndex is the place of
    // "Binary".
    ASSERT_EQ(A().EnumValue(*OpenA("Long"), longIndex, a), 0);
    EXPECT_EQ(a.name, longName);
    EXPECT_EQ(a.value.data, text);

    platform::RegNamedValue<wchar_t> w;
    ASSERT_EQ(W().EnumValue(*OpenW("Long"), longIndex, w), 0);
    EXPECT_EQ(w.name, wideLongName);
    // The text is pure ASCII, so each of its 5012 bytes takes two in the wide view, while the
    // binary value keeps its 4099.
    EXPECT_EQ(w.value.data.size(), text.size() * 2);
    ASSERT_EQ(W().EnumValue(*OpenW("Long"), 1 - longIndex, w), 0);
    EXPECT_EQ(w.name, L"Binary");
    EXPECT_EQ(w.value.data, binary);
}

TEST_F(ContractRegistry, MissingKeyIsNotFoundForEveryAccessAndIsNotCreated) {
    ASSERT_TRUE(Create("Present"));
    const KeyAccess accesses[] = {KeyAccess::Read, KeyAccess::Write, KeyAccess::All};
    // Covers a missing key, a key below a missing parent and a missing child of an existing key.
    // All three must give the same not-found code, without a separate one for a missing parent.
    const char* missing[] = {"Missing", "Missing\\Deeper", "Present\\Missing"};
    for (KeyAccess access : accesses) {
        for (const char* sub : missing) {
            SCOPED_TRACE(std::string(sub) + " access " + std::to_string(static_cast<int>(access)));
            RegKey key;
            // The same `key` is passed to both views, so each failed open must leave it empty.
            EXPECT_EQ(A().OpenKey(RootKey::CurrentUser, Path(sub), access, key), platform::kErrorFileNotFound);
            EXPECT_FALSE(key);
            std::wstring wide = WidePath(sub);
            EXPECT_EQ(W().OpenKey(RootKey::CurrentUser, wide, access, key), platform::kErrorFileNotFound);
            EXPECT_FALSE(key);
            // Shows that opening for Write or All did not create the key on the way.
            EXPECT_FALSE(KeyExists(sub));
        }
        RegKey sub;
        EXPECT_EQ(A().OpenSubKey(*OpenA("Present"), "Missing", access, sub), platform::kErrorFileNotFound);
        EXPECT_FALSE(sub);
    }
    // Names of keys ignore case too.
    RegKey key;
    EXPECT_EQ(A().OpenKey(RootKey::CurrentUser, "SOFTWARE\\ORVIKCONTRACT\\present", KeyAccess::Read, key), 0);
}

// The registry does not delete trees by itself, so the code that removes one must go from the
// leaves up. `leaf` and `other` stay open throughout, which means that deletion must also succeed
// while handles to the key exist.
TEST_F(ContractRegistry, KeyWithSubkeysIsDeletedOnlyDepthFirst) {
    RegKey leaf = Create("Tree\\A\\B");
    ASSERT_TRUE(leaf);
    ASSERT_EQ(A().SetValue(*leaf, "Kept", platform::kRegSz, "yes"), 0);
    RegKey other = Create("Tree\\C");
    ASSERT_TRUE(other);
    ASSERT_EQ(A().SetValue(*other, "V", platform::kRegSz, "1"), 0);

    EXPECT_EQ(A().DeleteKey(RootKey::CurrentUser, Path("Tree")), platform::kErrorAccessDenied);
    EXPECT_EQ(A().DeleteKey(RootKey::CurrentUser, Path("Tree\\A")), platform::kErrorAccessDenied);
    RegValue v;
    // The refused deletions must not have removed anything further down.
    EXPECT_EQ(A().QueryValue(*OpenA("Tree\\A\\B"), "Kept", v), 0);

    // Children come before their parents: Tree can go only after both A and C are gone.
    for (const char* sub : {"Tree\\A\\B", "Tree\\A", "Tree\\C", "Tree"}) {
        SCOPED_TRACE(sub);
        EXPECT_EQ(A().DeleteKey(RootKey::CurrentUser, Path(sub)), platform::kErrorSuccess);
        EXPECT_FALSE(KeyExists(sub));
    }
    EXPECT_EQ(A().DeleteKey(RootKey::CurrentUser, Path("Tree")), platform::kErrorFileNotFound);

    // A handle that outlived its key reports the deletion.
    platform::RegNamedValue<char> named;
    std::string name;
    // `other` refers to the deleted Tree\\C. Reading, writing and both kinds of enumeration must
    // report the deletion, not a missing value or the end of the list.
    EXPECT_EQ(A().QueryValue(*other, "V", v), platform::kErrorKeyDeleted);
    EXPECT_EQ(A().SetValue(*other, "V", platform::kRegSz, "2"), platform::kErrorKeyDeleted);
    EXPECT_EQ(A().EnumValue(*other, 0, named), platform::kErrorKeyDeleted);
    EXPECT_EQ(A().EnumKey(*other, 0, name), platform::kErrorKeyDeleted);
}

// The relative path may reach down several levels, ignores case and follows the same leaves-first
// rule. The parent handle stays usable afterwards and lists no subkeys.
TEST_F(ContractRegistry, DeleteSubKeyWorksRelativeToAnOpenKey) {
    ASSERT_TRUE(Create("Rel\\Child\\Grandchild"));
    RegKey parent = OpenA("Rel", KeyAccess::All);
    EXPECT_EQ(A().DeleteSubKey(*parent, "Child"), platform::kErrorAccessDenied);
    EXPECT_EQ(A().DeleteSubKey(*parent, "Child\\Grandchild"), platform::kErrorSuccess);
    EXPECT_EQ(A().DeleteSubKey(*parent, "child"), platform::kErrorSuccess);
    EXPECT_EQ(A().DeleteSubKey(*parent, "Child"), platform::kErrorFileNotFound);
    EXPECT_TRUE(SubKeysA(*parent).empty());
}

// A key opened for reading cannot be written, one opened for writing cannot be read.
TEST_F(ContractRegistry, HandlesDoOnlyWhatTheirAccessAllows) {
    RegKey created = Create("Access");
    // Relies on the handle from CreateKey being allowed to write.
    ASSERT_EQ(A().SetValue(*created, "V", platform::kRegSz, "1"), 0);
    RegKey reader = OpenA("Access", KeyAccess::Read);
    RegKey writer = OpenA("Access", KeyAccess::Write);
    RegKey both = OpenA("Access", KeyAccess::All);
    ASSERT_TRUE(reader && writer && both);

    RegValue v;
    platform::RegNamedValue<char> named;
    EXPECT_EQ(A().SetValue(*reader, "V", platform::kRegSz, "2"), platform::kErrorAccessDenied);
    EXPECT_EQ(A().DeleteValue(*reader, "V"), platform::kErrorAccessDenied);
    EXPECT_EQ(A().QueryValue(*writer, "V", v), platform::kErrorAccessDenied);
    EXPECT_EQ(A().EnumValue(*writer, 0, named), platform::kErrorAccessDenied);

    // The reader was opened before this write and must still see the new value, so handles may not
    // work on a copy of the key.
    EXPECT_EQ(A().SetValue(*writer, "W", platform::kRegSz, "3"), platform::kErrorSuccess);
    EXPECT_EQ(A().QueryValue(*reader, "W", v), platform::kErrorSuccess);
    EXPECT_EQ(v.data, "3");
    // Overwriting replaces the type along with the data: V changes from REG_SZ to a DWORD of 5,
    // low byte first. The length of 4 keeps the three zero bytes.
    EXPECT_EQ(A().SetValue(*both, "V", platform::kRegDword, std::string("\x05\0\0\0", 4)), platform::kErrorSuccess);
    EXPECT_EQ(A().QueryValue(*both, "V", v), platform::kErrorSuccess);
    EXPECT_EQ(v.type, platform::kRegDword);
    EXPECT_EQ(v.data, std::string("\x05\0\0\0", 4));
}

// Until it is set, the default value is reported as not found, not as an empty text. Once set, it
// is enumerated like the others, with an empty name.
TEST_F(ContractRegistry, DefaultValueHasTheEmptyName) {
    RegKey key = Create("Default");
    RegValue v;
    EXPECT_EQ(A().QueryValue(*key, "", v), platform::kErrorFileNotFound);
    ASSERT_EQ(A().SetValue(*key, "", platform::kRegSz, "dflt"), 0);
    ASSERT_EQ(A().QueryValue(*key, "", v), 0);
    EXPECT_EQ(v.data, "dflt");
    platform::RegNamedValue<char> named;
    ASSERT_EQ(A().EnumValue(*OpenA("Default"), 0, named), 0);
    EXPECT_EQ(named.name, "");
    // A missing named value must not fall back to the default value that now exists.
    EXPECT_EQ(A().QueryValue(*key, "Missing", v), platform::kErrorFileNotFound);
}

}  // namespace
}  // namespace orvik::contract
