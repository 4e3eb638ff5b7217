// The settings store: key composition, typed values over the wide registry,
// the failed-write messages, clearing a section, root changes and the
// Programs and Features entry.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "settings/EasyRegistry.h"
#include "settings/Value.h"
#include "settings/WideRegistry.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using platform::RootKey;
using testing::FakePlatform;

// The path is spelled without a leading backslash, the form in which these tests hand paths to the
// fake store. Tests that expect WriteUninstallEntry to return true create this key below
// HKEY_LOCAL_MACHINE first, because the method returns false when it is absent.
const char* const kUninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// UTF-16LE bytes of ASCII / Latin text plus the terminating NUL, as REG_SZ stores it.
std::string Sz(const std::u16string& text) {
    std::string bytes;
    for (char16_t c : text) {
        // Low byte first: the euro sign U+20AC becomes AC 20. The bytes are put together by hand
        // rather than with ToRegSzBytes, so an error in that conversion cannot cancel itself out
        // in the expected data.
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    // The terminator is added even to an empty text, so Sz(u"") is two zero bytes. That differs
    // from a value with no data at all, which one of the read tests stores on purpose.
    bytes.append(2, '\0');
    return bytes;
}

// Four bytes, lowest first, by shifting, so the result does not depend on the byte order of the
// machine: 123456 is 0x0001E240 and gives 40 E2 01 00. Negative numbers are passed as their two's
// complement, -2 as 0xFFFFFFFE.
std::string Dword(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The eight bytes of the IEEE pattern, lowest first: 1.5 is 0x3FF8000000000000 and ends in F8 3F
// after six zero bytes. The comparison is therefore of exact bits, with no tolerance for rounding.
// The bit_cast compiles only where a double has 64 bits.
std::string DoubleBytes(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    std::string bytes(8, '\0');
    for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
}

// Each test gets its own empty platform and a TRegistry already pointed at one section. Tests
// drive reg and then look at store(), which shows the raw types and bytes without passing through
// the code under test. Registry failures are injected through fake.Faults(), and message boxes end
// up in fake.Ui().messages.
class SettingsStore : public ::testing::Test {
protected:
    SettingsStore() : reg(fake.Platform()) {
        // Together with the default root section "software" these three names compose the path in
        // kSection, so a change to one of them has to be made there too. The backslash inside the
        // product name makes two key levels, Orvik and Install, out of one part.
        reg.SetCompanyName("Marrowind");
        reg.SetProductName("Orvik\\Install");
        reg.SetSection("DelphiDelphi XE7");
    }
    // The section's key below HKEY_CURRENT_USER.
    static constexpr const char* kSection = "software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7";
    testing::FakeRegistryStore& store() { return fake.Registry(); }

    // The platform has to be declared before the registry: members are constructed in declaration
    // order, and reg is built from fake.Platform(). The reverse order of destruction also keeps
    // the platform alive until reg is gone.
    FakePlatform fake;
    TRegistry reg;
};

// ---- key path

TEST(SettingsKeyPath, ComposesTheNonEmptyPartsEachAfterOneBackslash) {
    struct Case {
        const char *rootSection, *company, *product, *section, *expected;
    };
    // An empty part adds neither text nor backslash. With an empty product, "software",
    // "Marrowind" and "DelphiXE7" give \software\Marrowind\DelphiXE7 with no doubled separator,
    // and four empty parts give an empty path instead of a lone backslash.
    const Case cases[] = {
        {"software", "", "Orvik\\Install", "", "\\software\\Orvik\\Install"},
        {"software", "Marrowind", "Orvik\\Install", "", "\\software\\Marrowind\\Orvik\\Install"},
        {"software", "Marrowind", "Orvik\\Install", "DelphiXE7\\Log",
         "\\software\\Marrowind\\Orvik\\Install\\DelphiXE7\\Log"},
        {"software", "Marrowind", "", "DelphiXE7", "\\software\\Marrowind\\DelphiXE7"},  // empty RegistrySection
        {"", "", "", "", ""},
        {"", "", "", "Only", "\\Only"},
        {" software ", "Marrowind", "", "", "\\ software \\Marrowind"},  // parts are not trimmed
    };
    for (const Case& c : cases) {
        FakePlatform fake;
        TRegistry reg(fake.Platform());
        // The root section has to be set even for the rows where it is empty, since a new
        // TRegistry starts with "software". A fresh object for each row keeps parts of the row
        // before from leaking in.
        reg.SetRootSection(c.rootSection);
        reg.SetCompanyName(c.company);
        reg.SetProductName(c.product);
        reg.SetSection(c.section);
        EXPECT_EQ(reg.KeyPath(), c.expected)
            << c.rootSection << "|" << c.company << "|" << c.product << "|" << c.section;
    }
}

// The path is checked after every single call, so a setter that leaves it stale fails at its own
// step. The section is set before company and product on purpose: the place of a part in the path
// depends on what it is, not on when it was set.
TEST(SettingsKeyPath, EverySetterRecomposesAtOnce) {
    FakePlatform fake;
    TRegistry reg(fake.Platform());
    EXPECT_EQ(reg.KeyPath(), "\\software");
    reg.SetSection("S");
    EXPECT_EQ(reg.KeyPath(), "\\software\\S");
    reg.SetCompanyName("C");
    EXPECT_EQ(reg.KeyPath(), "\\software\\C\\S");
    reg.SetProductName("P");
    EXPECT_EQ(reg.KeyPath(), "\\software\\C\\P\\S");
    reg.SetRootSection("");
    EXPECT_EQ(reg.KeyPath(), "\\C\\P\\S");
    reg.SetSection("");
    EXPECT_EQ(reg.KeyPath(), "\\C\\P");
}

// Other tests lean on these values: the free-standing ones set no root section and still expect
// their keys below "software" in HKEY_CURRENT_USER. The last two checks look at the wrapper
// underneath, whose root and access must agree with the options above it from the start.
TEST(SettingsLifecycle, Defaults) {
    FakePlatform fake;
    TRegistry reg(fake.Platform());
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);
    EXPECT_EQ(reg.RootSection(), "software");
    EXPECT_EQ(reg.CompanyName(), "");
    EXPECT_EQ(reg.ProductName(), "");
    EXPECT_EQ(reg.Section(), "");
    EXPECT_EQ(reg.KeyPath(), "\\software");
    EXPECT_EQ(reg.Reg().RootKey(), RootKey::CurrentUser);
    EXPECT_EQ(reg.Reg().Access(), platform::KeyAccess::All);
}

// ---- writing and reading every kind

struct WriteCase {
    // Serves both as the name of the registry value and as the text shown on failure, so labels
    // must be unique within the table; a repeated one would overwrite the earlier row's value.
    const char* label;
    TValue value;
    std::uint32_t type;
    std::string data;
};

TEST_F(SettingsStore, WriteValueStoresEachKindAsItsRegistryType) {
    // Signed kinds are widened with their sign, so ShortInt -128 becomes 0xFFFFFF80, while Byte
    // and Word are filled with zeros. The fractional kinds and DateTime all become the eight bytes
    // of a double. The Single row uses 1.5, which a float holds exactly; 0.1f would widen to other
    // bits than the double 0.1.
    const WriteCase cases[] = {
        {"SmallInt", TValue::SmallInt(-2), platform::kRegDword, Dword(0xFFFFFFFEu)},
        {"Integer", TValue::Integer(123456), platform::kRegDword, Dword(123456)},
        {"ShortInt", TValue::ShortInt(-128), platform::kRegDword, Dword(0xFFFFFF80u)},
        {"Byte", TValue::Byte(200), platform::kRegDword, Dword(200)},
        {"Word", TValue::Word(65535), platform::kRegDword, Dword(65535)},
        {"LongWord", TValue::LongWord(0xFFFFFFFFu), platform::kRegDword, Dword(0xFFFFFFFFu)},
        {"Int64", TValue::Int64(0x100000005LL), platform::kRegDword, Dword(5)},  // cut to 32 bits
        {"Single", TValue::Single(1.5f), platform::kRegBinary, DoubleBytes(1.5)},
        {"Double", TValue::Double(-0.1), platform::kRegBinary, DoubleBytes(-0.1)},
        {"Currency", TValue::Currency(12.3456), platform::kRegBinary, DoubleBytes(12.3456)},
        {"DateTime", TValue::DateTime(45667.75), platform::kRegBinary, DoubleBytes(45667.75)},
        {"Text", TValue::Text("C:\\Orvik\\Units"), platform::kRegSz, Sz(u"C:\\Orvik\\Units")},
        {"EmptyText", TValue::Text(""), platform::kRegSz, Sz(u"")},
        {"WideText", TValue::WideText(L"\x00DC\x20AC\x3042"), platform::kRegSz, Sz(u"\u00DC\u20AC\u3042")},
        {"True", TValue::Boolean(true), platform::kRegDword, Dword(1)},
        {"False", TValue::Boolean(false), platform::kRegDword, Dword(0)},
    };
    // Every row goes into the same key before anything is checked, so the name list at the end can
    // prove that the values appear in the order of writing and that no write added a value of its
    // own.
    for (const WriteCase& c : cases) reg.WriteValue(c.label, c.value);

    std::vector<std::string> expectedNames;
    for (const WriteCase& c : cases) {
        expectedNames.push_back(c.label);
        const auto stored = store().GetValue(RootKey::CurrentUser, kSection, c.label);
        // This has to stop the test, as the next lines dereference the optional.
        ASSERT_TRUE(stored.has_value()) << c.label;
        EXPECT_EQ(stored->type, c.type) << c.label;
        EXPECT_EQ(stored->data, c.data) << c.label;
    }
    EXPECT_EQ(store().ValueNames(RootKey::CurrentUser, kSection), expectedNames);
}

// An empty or null value has no registry form, yet the section's key exists afterwards. Callers
// cannot take the presence of the key as a sign that something was stored.
TEST_F(SettingsStore, WriteValueOfAnUnstorableKindCreatesTheKeyButWritesNothing) {
    reg.WriteValue("Nothing", TValue());
    reg.WriteValue("Nothing", TValue::Null());
    EXPECT_TRUE(store().HasKey(RootKey::CurrentUser, kSection));
    EXPECT_TRUE(store().ValueNames(RootKey::CurrentUser, kSection).empty());
}

TEST_F(SettingsStore, ReadValueReturnsTheStoredValueInTheKindOfItsReadBack) {
    struct Case {
        const char* name;
        TValue written;
        TValue defaultValue;
        TValue expected;
    };
    // The kind of the default picks the way the data is read, because the registry does not keep
    // the kind that was written. In row B a Word is read with a Byte default and comes back as
    // Integer 40000, not cut to eight bits, which would give 64. Text returns as WideText and
    // fractions as Double; only a DateTime default gives a DateTime back. Equality includes the
    // kind, so the expected column must name it exactly.
    const Case cases[] = {
        {"A", TValue::Integer(-7), TValue::Integer(0), TValue::Integer(-7)},
        {"B", TValue::Word(40000), TValue::Byte(0), TValue::Integer(40000)},  // any integer kind reads a 32-bit integer
        {"C", TValue::Single(0.25f), TValue::Single(0), TValue::Double(0.25)},
        {"D", TValue::Currency(9.75), TValue::Double(0), TValue::Double(9.75)},
        {"E", TValue::DateTime(36526.5), TValue::DateTime(0), TValue::DateTime(36526.5)},
        {"F", TValue::Text("Data Access"), TValue::Text("x"), TValue::WideText(L"Data Access")},
        {"G", TValue::WideText(L"\x00E9t\x00E9"), TValue::WideText(L""), TValue::WideText(L"\x00E9t\x00E9")},
        {"H", TValue::Boolean(true), TValue::Boolean(false), TValue::Boolean(true)},
        {"I", TValue::Boolean(false), TValue::Boolean(true), TValue::Boolean(false)},
        {"J", TValue::Text(""), TValue::Text("default"), TValue::WideText(L"")},  // present but empty: not the default
    };
    for (const Case& c : cases) reg.WriteValue(c.name, c.written);
    for (const Case& c : cases) EXPECT_EQ(reg.ReadValue(c.name, c.defaultValue), c.expected) << c.name;
}

TEST_F(SettingsStore, ReadValueOfAMissingSectionReturnsTheDefaultAndCreatesNothing) {
    // The returned defaults alone would not reveal a read that creates keys on its way. Comparing
    // the whole export before and after does.
    const std::string before = store().Export(RootKey::CurrentUser, "");
    // The default comes back in its own kind: Text stays Text here, whereas a stored text would
    // have been returned as WideText.
    EXPECT_EQ(reg.ReadValue("SetupPalette", TValue::Text("dflt")), TValue::Text("dflt"));
    EXPECT_EQ(reg.ReadValue("SetupPackage", TValue::Boolean(true)), TValue::Boolean(true));
    EXPECT_EQ(reg.ReadString("SourceDir", ""), "");
    EXPECT_EQ(store().Export(RootKey::CurrentUser, ""), before);
    EXPECT_FALSE(store().HasKey(RootKey::CurrentUser, "software\\Marrowind"));
}

TEST_F(SettingsStore, ReadValueOfAMissingValueOrAnUnreadableDefaultKindReturnsTheDefault) {
    // This also creates the section's key, so the miss below concerns the value alone and not the
    // key, which the preceding test covers.
    store().SetString(RootKey::CurrentUser, kSection, "Present", "text");
    EXPECT_EQ(reg.ReadValue("Missing", TValue::Integer(42)), TValue::Integer(42));
    // An empty or null default is returned even though the value exists.
    EXPECT_EQ(reg.ReadValue("Present", TValue()), TValue());
    EXPECT_EQ(reg.ReadValue("Present", TValue::Null()), TValue::Null());
}

// Stored data that TRegistry would not write itself, but may meet. Any number other than zero is
// true, so 5 reads as true. A text without data is present and reads as empty, so the default is
// not used. A text ends at its first NUL, and a one-byte DWORD is taken as if its upper bytes were
// zero.
TEST_F(SettingsStore, ReadsFollowTheWrappersRulesForStoredData) {
    store().SetDword(RootKey::CurrentUser, kSection, "Five", 5);
    store().SetValue(RootKey::CurrentUser, kSection, "Expand", platform::kRegExpandSz, Sz(u"%WINDIR%\\x"));
    store().SetValue(RootKey::CurrentUser, kSection, "NoData", platform::kRegSz, "");
    store().SetValue(RootKey::CurrentUser, kSection, "TwoTexts", platform::kRegSz, Sz(u"first") + Sz(u"second"));
    // The explicit length makes this exactly one byte of data under a type that normally has four.
    store().SetValue(RootKey::CurrentUser, kSection, "ShortDword", platform::kRegDword, std::string("\x07", 1));

    EXPECT_EQ(reg.ReadValue("Five", TValue::Boolean(false)), TValue::Boolean(true));
    EXPECT_EQ(reg.ReadBool("Five", false), true);
    EXPECT_EQ(reg.ReadString("Expand", ""), "%WINDIR%\\x");  // not expanded
    EXPECT_EQ(reg.ReadString("NoData", "dflt"), "");
    EXPECT_EQ(reg.ReadString("TwoTexts", ""), "first");
    EXPECT_EQ(reg.ReadInteger("ShortDword", 0), 7);
}

TEST_F(SettingsStore, AMismatchedRegistryTypeRaisesTheWrappersErrorNamingTheValue) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string data;
        TValue defaultValue;
        ERegistryException::Reason reason;
        const char* message;
    };
    // Two different reasons are told apart. The first five rows have a type or size that the
    // reader chosen by the default does not accept; "Short" has the binary type but four bytes
    // where a double needs eight. In "LongDword" the type is right but eight bytes do not fit a
    // 32-bit integer, so fetching the data itself fails. Too few bytes in a DWORD are accepted,
    // too many are not.
    const Case cases[] = {
        {"SetupPackage", platform::kRegSz, Sz(u"1"), TValue::Integer(0), ERegistryException::Reason::InvalidType,
         "Invalid data type for 'SetupPackage'"},
        {"AsBool", platform::kRegSz, Sz(u"true"), TValue::Boolean(true), ERegistryException::Reason::InvalidType,
         "Invalid data type for 'AsBool'"},
        {"SourceDir", platform::kRegDword, Dword(3), TValue::Text(""), ERegistryException::Reason::InvalidType,
         "Invalid data type for 'SourceDir'"},
        {"Short", platform::kRegBinary, std::string(4, '\1'), TValue::Double(0),
         ERegistryException::Reason::InvalidType, "Invalid data type for 'Short'"},
        {"WhenDword", platform::kRegDword, Dword(1), TValue::DateTime(0), ERegistryException::Reason::InvalidType,
         "Invalid data type for 'WhenDword'"},
        {"LongDword", platform::kRegDword, std::string(8, '\1'), TValue::Integer(0),
         ERegistryException::Reason::GetData, "Failed to get data for 'LongDword'"},
    };
    for (const Case& c : cases) {
        store().SetValue(RootKey::CurrentUser, kSection, c.name, c.type, c.data);
        try {
            reg.ReadValue(c.name, c.defaultValue);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << c.name << ": no error raised";
        } catch (const ERegistryException& e) {
            EXPECT_EQ(e.GetReason(), c.reason) << c.name;
            EXPECT_EQ(e.ValueName(), c.name);
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(SettingsStore, AFailedQueryOfAPresentValueRaisesFailedToGetData) {
    store().SetDword(RootKey::CurrentUser, kSection, "Count", 3);
    // ReadValue queries the same value twice, first to see whether it exists and then to read it.
    // Refusing the second query alone reaches the error path; a change in the number of queries it
    // makes would need another count here.
    int queries = 0;
    // The existence check succeeds, the read itself is refused.
    fake.Faults().FailWhen(
        [&](const std::string& op, const std::string&) { return op == "RegQueryValue" && ++queries == 2; });
    try {
        reg.ReadValue("Count", TValue::Integer(0));
        FAIL() << "no error raised";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.GetReason(), ERegistryException::Reason::GetData);
        EXPECT_STREQ(e.what(), "Failed to get data for 'Count'");
    }
}

TEST_F(SettingsStore, TextsCrossTheRegistryBoundaryAsUtf16) {
    // Windows-1252 bytes: u-umlaut, euro sign, e-acute.
    const std::string ansi = "M\xFCller \x80 caf\xE9";
    reg.WriteValue("Name", TValue::Text(ansi));
    const auto stored = store().GetValue(RootKey::CurrentUser, kSection, "Name");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->data, Sz(u"M\u00FCller \u20AC caf\u00E9"));
    EXPECT_EQ(reg.ReadValue("Name", TValue::Text("")), TValue::WideText(L"M\x00FCller \x20AC caf\x00E9"));
    // ReadString converts back to the narrow code page, so the original bytes return unchanged,
    // while ReadValue above hands out the wide text.
    EXPECT_EQ(reg.ReadString("Name", ""), ansi);
    // Names and key parts are converted as well.
    reg.SetSection("Sektion \xC4");
    // The name is split into two literals because a hex escape takes every hex digit that follows:
    // written in one piece, the "e" would become part of \xDF.
    reg.WriteValue(
        "Gr\xF6\xDF"
        "e",
        TValue::Integer(1));
    EXPECT_TRUE(store().HasValue(RootKey::CurrentUser, "software\\Marrowind\\Orvik\\Install\\Sektion \xC4",
                                 "Gr\xF6\xDF"
                                 "e"));
}

// Writing "A" again replaces both its type and its data, from DWORD to text, and keeps its place
// in the list. A value deleted and added anew would have moved behind "B".
TEST_F(SettingsStore, WriteValueCreatesEveryMissingKeyAndOverwritesInPlace) {
    reg.WriteValue("A", TValue::Integer(1));
    reg.WriteValue("B", TValue::Integer(2));
    reg.WriteValue("A", TValue::Text("one"));
    EXPECT_EQ(store().ValueNames(RootKey::CurrentUser, kSection), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(store().GetString(RootKey::CurrentUser, kSection, "A"), "one");
    EXPECT_EQ(store().GetValue(RootKey::CurrentUser, kSection, "A")->type, platform::kRegSz);
}

// ---- the failed write

TEST_F(SettingsStore, AKeyThatCannotBeCreatedShowsTwoMessagesAndDropsTheWrite) {
    // Refuses every creation, so the first attempt and the retry both fail. Each of them reports
    // with its own message, and both messages carry the name of the value, although the wording
    // speaks of a section.
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "RegCreateKey"; });
    reg.WriteValue("File12", TValue::Text("C:\\x.pas"));

    const auto& messages = fake.Ui().messages;
    // Stops here on a wrong count, since the next lines index into the list.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Open section File12 failed, retrying");
    EXPECT_EQ(messages[1].text, "Open section File12 failed again");
    for (const auto& m : messages) {
        EXPECT_EQ(m.caption, "Setup");
        EXPECT_EQ(m.icon, platform::MessageIcon::None);
        EXPECT_EQ(m.buttons, platform::MessageButtons::Ok);
    }
    EXPECT_FALSE(store().HasKey(RootKey::CurrentUser, "software"));
    // The retry set the root anew: the previous root is now the present one.
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);
    // A new TRegistry need not be told its root, so this value comes from the retry. A caller who
    // relied on RestoreRoot to return to an earlier root would find that root replaced after a
    // failed open.
    EXPECT_EQ(reg.PreviousRoot(), TRootOption::hkCurrentUser);

    // The store keeps working once the registry does.
    fake.Faults().Clear();
    reg.WriteValue("File13", TValue::Text("C:\\y.pas"));
    EXPECT_EQ(store().GetString(RootKey::CurrentUser, kSection, "File13"), "C:\\y.pas");
    // The dropped write is not kept for later: once the registry works again, only the new value
    // arrives. WriteValue returns normally in both cases, so the messages are the only sign of the
    // loss.
    EXPECT_FALSE(store().HasValue(RootKey::CurrentUser, kSection, "File12"));
    EXPECT_EQ(fake.Ui().messages.size(), 2u);
}

TEST_F(SettingsStore, ASecondAttemptThatSucceedsWritesAfterOneMessage) {
    // Only the first creation is refused; the calls the retry makes count from 2 upward and go
    // through.
    int creates = 0;
    fake.Faults().FailWhen(
        [&](const std::string& op, const std::string&) { return op == "RegCreateKey" && ++creates == 1; });
    reg.WriteValue("DirCount", TValue::Integer(4));
    ASSERT_EQ(fake.Ui().messages.size(), 1u);
    EXPECT_EQ(fake.Ui().messages[0].text, "Open section DirCount failed, retrying");
    EXPECT_EQ(store().GetValue(RootKey::CurrentUser, kSection, "DirCount")->data, Dword(4));
}

// A refused value is handled differently from a key that cannot be opened: it raises an exception,
// with no retry message shown. Callers of WriteValue therefore have to be ready for both outcomes.
TEST_F(SettingsStore, ARefusedValueWriteRaisesFailedToSetData) {
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "RegSetValue"; });
    try {
        reg.WriteValue("SetupPalette", TValue::Text("Orvik"));
        FAIL() << "no error raised";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.GetReason(), ERegistryException::Reason::SetData);
        EXPECT_STREQ(e.what(), "Failed to set data for 'SetupPalette'");
    }
    EXPECT_TRUE(fake.Ui().messages.empty());
}

// ---- clearing a section

TEST_F(SettingsStore, ClearSectionEmptiesTheKeyAndLeavesItsSiblingsAlone) {
    const std::string log = std::string(kSection) + "\\Log";
    store().SetString(RootKey::CurrentUser, log, "Dir1", "C:\\A");
    store().SetDword(RootKey::CurrentUser, log, "DirCount", 1);
    store().SetString(RootKey::CurrentUser, log + "\\Deeper\\Still", "x", "y");
    store().SetString(RootKey::CurrentUser, kSection, "SetupPalette", "Orvik");
    // "Logs" begins with the name of the cleared key, so a deletion that matched by prefix instead
    // of by whole key name would take it along.
    store().SetString(RootKey::CurrentUser, std::string(kSection) + "\\Logs", "keep", "me");

    reg.ClearSection("DelphiDelphi XE7\\Log");

    // The argument becomes the current section and stays so after the call. Writes that follow
    // land in the emptied key until SetSection chooses another.
    EXPECT_EQ(reg.Section(), "DelphiDelphi XE7\\Log");
    EXPECT_EQ(reg.KeyPath(), "\\software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7\\Log");
    EXPECT_TRUE(store().HasKey(RootKey::CurrentUser, log));
    EXPECT_TRUE(store().ValueNames(RootKey::CurrentUser, log).empty());
    EXPECT_TRUE(store().SubKeyNames(RootKey::CurrentUser, log).empty());
    EXPECT_EQ(store().GetString(RootKey::CurrentUser, kSection, "SetupPalette"), "Orvik");
    EXPECT_EQ(store().GetString(RootKey::CurrentUser, std::string(kSection) + "\\Logs", "keep"), "me");
}

TEST_F(SettingsStore, ClearSectionDeletesDepthFirstLastSubkeyFirst) {
    const std::string base = "software\\Marrowind\\Orvik\\Install\\X";
    for (const char* sub : {"A\\A1", "A\\A2", "B", "C\\C1\\C11"})
        store().CreateKey(RootKey::CurrentUser, base + "\\" + sub);
    // Recording starts after the seeding, so the log holds only what ClearSection itself calls.
    fake.Faults().RecordLog(true);
    reg.ClearSection("X");

    std::vector<std::string> deletes;
    const auto& log = fake.Faults().Log();
    for (size_t i = 0; i < log.size(); ++i) {
        // The two lists run in parallel: the entry at an index in Subjects() is the key that the
        // call at the same index in Log() was made for.
        if (log[i] == "RegDeleteKey") deletes.push_back(fake.Faults().Subjects()[i]);
    }
    // A key must lose its subkeys before RegDeleteKey can remove it, hence C11, C1 and then C.
    // Among siblings the last goes first, C before B before A and A2 before A1: subkeys are
    // enumerated by index, and removing the last one leaves the lower indexes valid. The section's
    // own key goes at the end and is made again, which the check below confirms.
    EXPECT_EQ(deletes, (std::vector<std::string>{base + "\\C\\C1\\C11", base + "\\C\\C1", base + "\\C", base + "\\B",
                                                 base + "\\A\\A2", base + "\\A\\A1", base + "\\A", base}));
    EXPECT_TRUE(store().HasKey(RootKey::CurrentUser, base));
    EXPECT_TRUE(store().SubKeyNames(RootKey::CurrentUser, base).empty());
}

TEST_F(SettingsStore, ClearSectionOfAMissingKeyCreatesItEmptyAndIgnoresFailures) {
    reg.ClearSection("Fresh");
    EXPECT_TRUE(store().HasKey(RootKey::CurrentUser, "software\\Marrowind\\Orvik\\Install\\Fresh"));

    fake.Faults().FailWhen(
        [](const std::string& op, const std::string&) { return op == "RegDeleteKey" || op == "RegCreateKey"; });
    // Seeding through the store is not affected by the injected faults, so the key exists although
    // RegCreateKey is being refused.
    store().SetString(RootKey::CurrentUser, "software\\Marrowind\\Orvik\\Install\\Stuck", "v", "x");
    reg.ClearSection("Stuck");  // neither deleting nor creating works: no error, no message
    EXPECT_TRUE(fake.Ui().messages.empty());
    EXPECT_EQ(store().GetString(RootKey::CurrentUser, "software\\Marrowind\\Orvik\\Install\\Stuck", "v"), "x");
}

TEST(SettingsClear, AnEmptyKeyPathNeverDeletesTheRootOrTheOpenKey) {
    FakePlatform fake;
    TRegistry reg(fake.Platform());
    reg.SetSection("Kept");
    // The open key matters here. An empty path taken as relative would mean this key, and taken
    // from the root it would mean all of HKEY_CURRENT_USER; the surviving value shows that neither
    // was cleared.
    reg.WriteValue("v", TValue::Integer(1));  // leaves \software\Kept open
    reg.SetRootSection("");
    reg.ClearSection("");
    EXPECT_EQ(reg.KeyPath(), "");
    EXPECT_EQ(fake.Registry().GetValue(RootKey::CurrentUser, "software\\Kept", "v")->data, Dword(1));
}

// The section's key stays open from one write to the next. When another
// writer deletes it in between, the next write makes it again, as it would
// have had the key been opened anew for it; nothing is dropped.
TEST(SettingsOpenKey, AKeyDeletedByAnotherWriterIsMadeAgainForTheNextWrite) {
    FakePlatform fake;
    // Both objects work on one fake registry but hold their own open keys, like two programs
    // writing to the same section.
    TRegistry log(fake.Platform());
    TRegistry other(fake.Platform());
    log.SetSection("Log");
    other.SetSection("Log");
    log.WriteValue("File1", TValue::Text("C:\\a.dcu"));
    // Without an open key the next write would simply open the section again, and the test would
    // pass without touching the case it is about.
    ASSERT_TRUE(log.Reg().HasCurrentKey());
    other.ClearSection("Log");  // deletes the key under log's open handle, and makes it anew
    log.WriteValue("File2", TValue::Text("C:\\b.dcu"));
    EXPECT_EQ(fake.Registry().GetString(RootKey::CurrentUser, "software\\Log", "File2"), "C:\\b.dcu");
    // Proves that the key really was replaced between the two writes, rather than left in place
    // with its old content.
    EXPECT_FALSE(fake.Registry().HasValue(RootKey::CurrentUser, "software\\Log", "File1"));

    other.Reg().DeleteKey(L"\\software\\Log");  // gone altogether this time
    log.WriteValue("File3", TValue::Text("C:\\c.dcu"));
    EXPECT_EQ(fake.Registry().GetString(RootKey::CurrentUser, "software\\Log", "File3"), "C:\\c.dcu");
    EXPECT_EQ(log.ReadString("File3", ""), "C:\\c.dcu");
    // Making the key again is not a failed open in the sense of the two-message retry, so the user
    // sees nothing.
    EXPECT_TRUE(fake.Ui().messages.empty());
}

// ---- roots

TEST_F(SettingsStore, ChangingRootClosesTheKeyAndRedirectsAccess) {
    reg.WriteValue("Where", TValue::Text("user"));
    EXPECT_TRUE(reg.Reg().HasCurrentKey());
    reg.SetRoot(TRootOption::hkLocalMachine);
    // The handle belongs to the old root. Left open, it would send the next write into the user's
    // section although the root now says otherwise.
    EXPECT_FALSE(reg.Reg().HasCurrentKey());
    EXPECT_EQ(reg.PreviousRoot(), TRootOption::hkCurrentUser);
    EXPECT_EQ(reg.Reg().RootKey(), RootKey::LocalMachine);
    reg.WriteValue("Where", TValue::Text("machine"));
    EXPECT_EQ(store().GetString(RootKey::LocalMachine, kSection, "Where"), "machine");

    // Narrowed only to show that RestoreRoot also returns the access to full, and does not just
    // carry over what was set before.
    reg.Reg().SetAccess(platform::KeyAccess::Read);
    reg.RestoreRoot();
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);
    // Root and previous root trade places instead of the history being dropped, so RestoreRoot
    // undoes only the latest change.
    EXPECT_EQ(reg.PreviousRoot(), TRootOption::hkLocalMachine);
    EXPECT_EQ(reg.Reg().Access(), platform::KeyAccess::All);
    EXPECT_EQ(reg.ReadString("Where", ""), "user");
}

TEST(SettingsRoots, EachRootOptionSelectsItsPredefinedKey) {
    const std::pair<TRootOption, RootKey> cases[] = {
        {TRootOption::hkClassesRoot, RootKey::ClassesRoot},     {TRootOption::hkCurrentUser, RootKey::CurrentUser},
        {TRootOption::hkLocalMachine, RootKey::LocalMachine},   {TRootOption::hkUsers, RootKey::Users},
        {TRootOption::hkCurrentConfig, RootKey::CurrentConfig}, {TRootOption::hkDynData, RootKey::DynData},
    };
    for (const auto& [option, root] : cases) {
        FakePlatform fake;
        TRegistry reg(fake.Platform());
        reg.SetRoot(option);
        reg.WriteValue("v", TValue::Integer(static_cast<int>(option)));
        EXPECT_TRUE(fake.Registry().HasValue(root, "software", "v")) << static_cast<int>(option);
        // The two enumerations must keep the same numbers. Inserting or moving an option in just
        // one of them fails here.
        EXPECT_EQ(static_cast<int>(option), static_cast<int>(root));
    }
}

// ---- Programs and Features

TEST_F(SettingsStore, WriteUninstallEntryWritesNameAndCommandIntoTheEntrysKey) {
    store().CreateKey(RootKey::LocalMachine, kUninstall);
    const std::string entry = std::string(kUninstall) + "\\Orvik for Delphi XE7";
    // Leaves a section of the user's root in use with its key open, so the checks further down can
    // tell whether the entry's detour through HKEY_LOCAL_MACHINE is fully undone.
    reg.SetSection("Elsewhere");
    reg.WriteValue("Before", TValue::Integer(1));

    EXPECT_TRUE(reg.WriteUninstallEntry("Orvik for Delphi XE7", "D:\\dist\\Setup.exe /Remove", ""));

    EXPECT_EQ(store().ValueNames(RootKey::LocalMachine, entry),
              (std::vector<std::string>{"DisplayName", "UninstallString"}));
    EXPECT_EQ(store().GetString(RootKey::LocalMachine, entry, "DisplayName"), "Orvik for Delphi XE7");
    EXPECT_EQ(store().GetValue(RootKey::LocalMachine, entry, "UninstallString")->data,
              Sz(u"D:\\dist\\Setup.exe /Remove"));
    EXPECT_TRUE(store().ValueNames(RootKey::LocalMachine, kUninstall).empty());
    // Root and access as before; the next write lands in the user's section again.
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);
    EXPECT_EQ(reg.Reg().RootKey(), RootKey::CurrentUser);
    EXPECT_EQ(reg.Reg().Access(), platform::KeyAccess::All);
    // Changing the root closed the key and nothing reopened it. The following write opens the
    // section again by its path, which is why it lands in "Elsewhere" and not in the entry.
    EXPECT_FALSE(reg.Reg().HasCurrentKey());
    reg.WriteValue("After", TValue::Integer(2));
    EXPECT_TRUE(store().HasValue(RootKey::CurrentUser, "software\\Marrowind\\Orvik\\Install\\Elsewhere", "After"));
}

TEST_F(SettingsStore, WriteUninstallEntryWritesTheVersionOnlyWhenGivenAndLeavesAnOldOne) {
    store().CreateKey(RootKey::LocalMachine, kUninstall);
    const std::string entry = std::string(kUninstall) + "\\Orvik";
    EXPECT_TRUE(reg.WriteUninstallEntry("Orvik", "cmd", "2.1"));
    EXPECT_EQ(store().GetString(RootKey::LocalMachine, entry, "DisplayVersion"), "2.1");
    EXPECT_TRUE(reg.WriteUninstallEntry("Orvik", "cmd2", ""));
    // An empty version means no write, not a deletion. After the second call the entry holds the
    // new command beside the old version 2.1.
    EXPECT_EQ(store().GetString(RootKey::LocalMachine, entry, "DisplayVersion"), "2.1");
    EXPECT_EQ(store().GetString(RootKey::LocalMachine, entry, "UninstallString"), "cmd2");
}

TEST_F(SettingsStore, WriteUninstallEntryWritesTheDeploymentValuesWithTheirTypes) {
    store().CreateKey(RootKey::LocalMachine, kUninstall);
    const std::string entry = std::string(kUninstall) + "\\Orvik";
    UninstallDetails details;
    details.Publisher = "Marrowind";
    details.DisplayIcon = "D:\\dist\\Setup.exe";
    details.InstallLocation = "C:\\Orvik";
    details.EstimatedSizeKB = 1234;
    details.QuietUninstallString = "\"D:\\dist\\Setup.exe\" /Remove /SILENT";
    details.NoModify = true;
    details.NoRepair = true;
    details.InstallDate = "20250111";
    details.VersionMajor = 3;
    details.VersionMinor = 0;  // a zero is written: it is the number
    details.URLInfoAbout = "https://marrowind.example/orvik";
    details.HelpLink = "https://marrowind.example/help";
    EXPECT_TRUE(reg.WriteUninstallEntry("Orvik", "cmd", "3.2", details));
    // The names are listed in the order they were written: all texts first, then the numbers, then
    // the flags. That is the order of the method and not the order in which the fields were filled
    // above, where the size comes before the quiet command.
    EXPECT_EQ(
        store().ValueNames(RootKey::LocalMachine, entry),
        (std::vector<std::string>{"DisplayName", "UninstallString", "DisplayVersion", "Publisher", "DisplayIcon",
                                  "InstallLocation", "QuietUninstallString", "InstallDate", "URLInfoAbout", "HelpLink",
                                  "EstimatedSize", "VersionMajor", "VersionMinor", "NoModify", "NoRepair"}));
    EXPECT_EQ(store().GetValue(RootKey::LocalMachine, entry, "Publisher")->data, Sz(u"Marrowind"));
    EXPECT_EQ(store().GetString(RootKey::LocalMachine, entry, "QuietUninstallString"),
              "\"D:\\dist\\Setup.exe\" /Remove /SILENT");
    // Only the first pair spells out its type. The element type of the list is taken from it, and
    // the plain braces after it are converted to match.
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"InstallDate", "20250111"},
                                     {"URLInfoAbout", "https://marrowind.example/orvik"},
                                     {"HelpLink", "https://marrowind.example/help"}})
        EXPECT_EQ(store().GetString(RootKey::LocalMachine, entry, name), text) << name;
    for (const auto& [name, value] : {std::pair<const char*, std::uint32_t>{"EstimatedSize", 1234},
                                      {"VersionMajor", 3},
                                      {"VersionMinor", 0},
                                      {"NoModify", 1},
                                      {"NoRepair", 1}}) {
        const auto stored = store().GetValue(RootKey::LocalMachine, entry, name);
        ASSERT_TRUE(stored) << name;
        EXPECT_EQ(stored->type, platform::kRegDword) << name;
        // The expected bytes are the number as it lies in memory, which on a little-endian machine
        // is the same as Dword(value).
        EXPECT_EQ(stored->data, std::string(reinterpret_cast<const char*>(&value), 4)) << name;
    }
    // Without details only the specified values: nothing empty, no size, no flags.
    store().DeleteTree(RootKey::LocalMachine, entry);
    // The entry was deleted first because empty details leave existing values alone; without that,
    // the old ones would still be listed and the comparison would say nothing about this call.
    EXPECT_TRUE(reg.WriteUninstallEntry("Orvik", "cmd", "", UninstallDetails{}));
    EXPECT_EQ(store().ValueNames(RootKey::LocalMachine, entry),
              (std::vector<std::string>{"DisplayName", "UninstallString"}));
    // The removal takes them away with the entry.
    reg.DeleteUninstallEntry("Orvik");
    EXPECT_FALSE(store().HasKey(RootKey::LocalMachine, entry));
}

TEST_F(SettingsStore, WriteUninstallEntryWithoutAnUninstallKeyReturnsFalseAndWritesNothing) {
    // The missing parent key is not created on the way. The export shows that the machine's root
    // stays untouched, and the root option is back at the user's even on this early return.
    const std::string before = store().Export(RootKey::LocalMachine, "");
    EXPECT_FALSE(reg.WriteUninstallEntry("Orvik", "cmd", "1"));
    EXPECT_EQ(store().Export(RootKey::LocalMachine, ""), before);
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);
}

TEST_F(SettingsStore, WriteUninstallEntryWritesOnlyIntoTheEntrysOwnKey) {
    store().CreateKey(RootKey::LocalMachine, kUninstall);
    // The entry's key cannot be created: the Uninstall key opened, so the result is true.
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "RegCreateKey"; });
    // With the entry's key refused, the Uninstall key is still the open one. Values written at
    // that moment would land directly in it, which the empty name list below rules out.
    EXPECT_TRUE(reg.WriteUninstallEntry("Orvik", "cmd", "1"));
    fake.Faults().Clear();
    EXPECT_TRUE(store().ValueNames(RootKey::LocalMachine, kUninstall).empty());
    EXPECT_TRUE(store().SubKeyNames(RootKey::LocalMachine, kUninstall).empty());
    // An empty name would name the Uninstall key itself.
    EXPECT_TRUE(reg.WriteUninstallEntry("", "cmd", "1"));
    EXPECT_TRUE(store().ValueNames(RootKey::LocalMachine, kUninstall).empty());
    // A leading backslash does not escape the Uninstall key.
    EXPECT_TRUE(reg.WriteUninstallEntry("\\Evil", "cmd", ""));
    // In the wrapper a leading backslash starts a path at the root, so the name passed on
    // unchanged would create Evil directly below HKEY_LOCAL_MACHINE.
    EXPECT_FALSE(store().HasKey(RootKey::LocalMachine, "Evil"));
    EXPECT_EQ(store().GetString(RootKey::LocalMachine, std::string(kUninstall) + "\\Evil", "UninstallString"), "cmd");
}

TEST_F(SettingsStore, ARefusedUninstallValueStillRestoresTheRoot) {
    store().CreateKey(RootKey::LocalMachine, kUninstall);
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "RegSetValue"; });
    // The exception reaches the caller, but only after the root has been switched back. Otherwise
    // every later write of this object would go to the machine's keys instead of the user's.
    EXPECT_THROW(reg.WriteUninstallEntry("Orvik", "cmd", ""), ERegistryException);
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);
    EXPECT_EQ(reg.Reg().RootKey(), RootKey::CurrentUser);
}

TEST_F(SettingsStore, DeleteUninstallEntryDeletesTheEntryWithItsSubkeys) {
    const std::string entry = std::string(kUninstall) + "\\Orvik for Delphi XE7";
    store().SetString(RootKey::LocalMachine, entry, "DisplayName", "Orvik for Delphi XE7");
    // A subkey makes the entry impossible to remove with a single RegDeleteKey, so this covers the
    // deletion of the whole tree.
    store().SetString(RootKey::LocalMachine, entry + "\\Setup", "x", "y");
    store().SetString(RootKey::LocalMachine, std::string(kUninstall) + "\\Other", "DisplayName", "Other");

    reg.DeleteUninstallEntry("Orvik for Delphi XE7");
    EXPECT_FALSE(store().HasKey(RootKey::LocalMachine, entry));
    EXPECT_TRUE(store().HasKey(RootKey::LocalMachine, std::string(kUninstall) + "\\Other"));
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);
    // The method switches to HKEY_LOCAL_MACHINE and restores afterwards, so that root is left
    // behind as the previous one. Calling RestoreRoot next would lead there, not to whatever was
    // previous before the call.
    EXPECT_EQ(reg.PreviousRoot(), TRootOption::hkLocalMachine);

    reg.DeleteUninstallEntry("Not there");  // ignored
    EXPECT_EQ(reg.Root(), TRootOption::hkCurrentUser);
}

TEST_F(SettingsStore, DeleteUninstallEntryWithAnEmptyNameTouchesNothing) {
    store().CreateKey(RootKey::LocalMachine, std::string(kUninstall) + "\\Other");
    reg.WriteValue("Open", TValue::Integer(1));
    const std::string before = store().Export(RootKey::LocalMachine, "");
    // Taken after the first export and compared before the second, so the count covers nothing but
    // the deletion. An empty name returns before even the root is changed: the previous root is
    // unaltered and the section's key is still open.
    const auto calls = fake.Faults().Calls();
    reg.DeleteUninstallEntry("");
    EXPECT_EQ(fake.Faults().Calls(), calls);
    EXPECT_EQ(store().Export(RootKey::LocalMachine, ""), before);
    EXPECT_EQ(reg.PreviousRoot(), TRootOption::hkCurrentUser);
    EXPECT_TRUE(reg.Reg().HasCurrentKey());
}

// ---- the wrapper's key rules

TEST(SettingsWrapperKeys, BackslashPathsStartAtTheRootOthersAtTheOpenKey) {
    FakePlatform fake;
    auto& store = fake.Registry();
    store.CreateKey(RootKey::CurrentUser, "A\\B");
    // B exists both below the root and below A, so opening "B" shows by the resulting path which
    // of the two was meant.
    store.CreateKey(RootKey::CurrentUser, "B");
    WideRegistry reg(fake.Platform().registryW, fake.Platform().shell);

    EXPECT_TRUE(reg.OpenKey(L"A", false));
    EXPECT_EQ(reg.CurrentPath(), L"A");
    EXPECT_TRUE(reg.OpenKey(L"B", false));  // relative: A\B
    EXPECT_EQ(reg.CurrentPath(), L"A\\B");
    EXPECT_TRUE(reg.OpenKey(L"\\B", false));  // from the root
    EXPECT_EQ(reg.CurrentPath(), L"B");
    // A failed open leaves the current key as it was.
    EXPECT_FALSE(reg.OpenKey(L"Missing", false));
    EXPECT_EQ(reg.CurrentPath(), L"B");
    EXPECT_FALSE(store.HasKey(RootKey::CurrentUser, "B\\Missing"));
    // Creation only when allowed.
    EXPECT_TRUE(reg.OpenKey(L"New\\Deep", true));
    EXPECT_TRUE(store.HasKey(RootKey::CurrentUser, "B\\New\\Deep"));
    reg.WriteString(L"v", L"x");
    EXPECT_EQ(store.GetString(RootKey::CurrentUser, "B\\New\\Deep", "v"), "x");
    reg.CloseKey();
    EXPECT_TRUE(reg.OpenKey(L"A", false));  // relative with nothing open: from the root
    EXPECT_EQ(reg.CurrentPath(), L"A");
}

TEST(SettingsWrapperKeys, ValueReadsAndWritesNeedAnOpenKey) {
    FakePlatform fake;
    WideRegistry reg(fake.Platform().registryW, fake.Platform().shell);
    // Without an open key, questions get an empty answer, while reading or writing a value raises
    // an exception. A caller that ignores a failed OpenKey can therefore go unnoticed until its
    // first actual access.
    EXPECT_FALSE(reg.ValueExists(L"v"));
    EXPECT_TRUE(reg.GetValueNames().empty());
    EXPECT_THROW(reg.WriteInteger(L"v", 1), ERegistryException);
    EXPECT_THROW(reg.ReadString(L"v"), ERegistryException);
}

TEST(SettingsWrapperKeys, DeleteKeyRefusesAnEmptyPathAndSelectingARootClosesTheKey) {
    FakePlatform fake;
    fake.Registry().SetString(RootKey::CurrentUser, "A", "v", "x");
    WideRegistry reg(fake.Platform().registryW, fake.Platform().shell);
    ASSERT_TRUE(reg.OpenKey(L"\\A", false));
    EXPECT_FALSE(reg.DeleteKey(L""));
    // A lone backslash is an empty path from the root and is refused like the empty one; carried
    // out, it would aim at the root itself.
    EXPECT_FALSE(reg.DeleteKey(L"\\"));
    EXPECT_TRUE(fake.Registry().HasKey(RootKey::CurrentUser, "A"));
    reg.SetRootKey(RootKey::CurrentUser);  // the same root: the key stays open
    EXPECT_TRUE(reg.HasCurrentKey());
    reg.SetRootKey(RootKey::Users);
    EXPECT_FALSE(reg.HasCurrentKey());
    // A key that is not there gives false and no exception, and the key of the same name under
    // HKEY_CURRENT_USER is untouched, as its deletion two lines on succeeds.
    EXPECT_FALSE(reg.DeleteKey(L"\\A"));  // not in HKEY_USERS
    reg.SetRootKey(RootKey::CurrentUser);
    EXPECT_TRUE(reg.DeleteKey(L"\\A"));
    EXPECT_FALSE(fake.Registry().HasKey(RootKey::CurrentUser, "A"));
}

TEST(SettingsWrapperText, RegSzBytesEndAtTheFirstNulAndCarryUtf16Units) {
    EXPECT_EQ(ToRegSzBytes(L""), std::string(2, '\0'));
    // The length is given because the literal contains NULs, at which a plain conversion to
    // std::string would stop after the "A".
    EXPECT_EQ(ToRegSzBytes(L"A\x20AC"), std::string("A\0\xAC\x20\0\0", 6));
    // Reading ends at the first unit that is zero, after "B", and not at the first zero byte,
    // which is already the high half of "A".
    EXPECT_EQ(FromRegSzBytes(std::string("A\0B\0\0\0C\0", 8)), L"AB");
    EXPECT_EQ(FromRegSzBytes(std::string("A\0B", 3)), L"A");  // odd last byte ignored
    EXPECT_EQ(FromRegSzBytes(""), L"");
    // A surrogate pair stays two units, as the seam's wide texts are.
    const std::string pair("\x3D\xD8\x00\xDE\0\0", 6);
    // The units D83D and DE00 form one character, U+1F600. They are not joined even where wchar_t
    // could hold the whole code point, and this is what lets the conversion back reproduce the
    // same six bytes.
    EXPECT_EQ(FromRegSzBytes(pair), std::wstring({static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00)}));
    EXPECT_EQ(ToRegSzBytes(FromRegSzBytes(pair)), pair);
}

// ---- the typed value

TEST(SettingsTypedValue, KindsAndConversions) {
    EXPECT_EQ(TValue().Kind(), TValueKind::Empty);
    EXPECT_EQ(TValue::Null().Kind(), TValueKind::Null);
    EXPECT_NE(TValue(), TValue::Null());
    EXPECT_TRUE(TValue::Byte(1).IsIntegerKind());
    EXPECT_TRUE(TValue::Int64(1).IsIntegerKind());
    EXPECT_FALSE(TValue::Boolean(true).IsIntegerKind());
    EXPECT_TRUE(TValue::Currency(1).IsFloatKind());
    // DateTime is stored as a double like the fractional kinds but does not count as one. Code
    // that branches on IsFloatKind has to treat it separately, or reads would lose the DateTime
    // kind.
    EXPECT_FALSE(TValue::DateTime(1).IsFloatKind());
    EXPECT_TRUE(TValue::WideText(L"").IsTextKind());
    // The 32 bits are kept and read as signed, so the largest LongWord becomes -1. Fractions are
    // cut, not rounded: 2.9 gives 2.
    EXPECT_EQ(TValue::LongWord(0xFFFFFFFFu).AsInteger(), -1);
    EXPECT_EQ(TValue::Double(2.9).AsInteger(), 2);
    EXPECT_EQ(TValue::Double(1e300).AsInt64(), 0);  // out of range: no undefined conversion
    EXPECT_TRUE(TValue::Integer(5).AsBoolean());
    // Texts are not parsed: "1" is not true, and in the other direction an Integer has no text
    // form, so TextValue gives an empty string for it instead of "3".
    EXPECT_FALSE(TValue::Text("1").AsBoolean());
    EXPECT_EQ(TValue::Text("abc").TextValue(), "abc");
    EXPECT_EQ(TValue::Integer(3).TextValue(), "");
    EXPECT_NE(TValue::Integer(1), TValue::LongWord(1));  // the kind is part of the value
}

}  // namespace
}  // namespace orvik
