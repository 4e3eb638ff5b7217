/*
 * Pins down the exact results of the helpers for text, paths, numbers, encodings, line lists and
 * DOS times, mostly by tables of inputs and expected outputs that a loop feeds to the function
 * under test. The tests share no state, so a new rule usually means a new row. Where two functions
 * mirror each other, the tests also show how far a round trip holds: saved lines and well-formed
 * UTF-8 come back unchanged, while a semicolon list loses its empty entries and a DOS time its odd
 * second.
 */
#include <gtest/gtest.h>

#include "common/DosTime.h"
#include "common/StringList.h"
#include "common/Text.h"

namespace orvik {
namespace {

struct SplitCase {
    const char* text;
    const char* separator;
    const char* before;
    const char* after;
};

TEST(TextSplit, TextBeforeAndAfterTable) {
    // The first separator found splits the text, and both halves are then trimmed: "a=b=c" gives
    // "a" and "b=c", and the extra blanks after "PKG.bpl" go. An empty second half can mean either
    // that the separator is absent or that nothing follows it.
    const SplitCase cases[] = {
        {"Delphi XE7", " ", "Delphi", "XE7"},
        {"XE7", " ", "XE7", ""},                // no separator: whole text, nothing after
        {"  padded  ", "x", "  padded  ", ""},  // before is unchanged (not trimmed) when absent
        {"PKG.bpl   Orvik runtime  ", " ", "PKG.bpl", "Orvik runtime"},
        {"a=b=c", "=", "a", "b=c"},
        {"=value", "=", "", "value"},
        {"C++Builder 6", " ", "C++Builder", "6"},
        {"\tkey\t= val \r", "=", "key", "val"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextBefore(c.text, c.separator), c.before) << c.text;
        EXPECT_EQ(TextAfter(c.text, c.separator), c.after) << c.text;
    }
}

TEST(TextSplit, TextAfterKeepsAtMostAThousandCharacters) {
    const std::string longText = "x=" + std::string(1500, 'a');
    EXPECT_EQ(TextAfter(longText, "=").size(), 1000u);
    // Trimming happens after the cut: trailing blanks inside the window go.
    const std::string padded = "x=" + std::string(998, 'a') + "  bbb";
    // The window of 1000 characters holds the 998 letters and the two blanks, and "bbb" falls
    // outside it. Trimming then leaves 998; trimming before the cut would have left the two blanks
    // at the end.
    EXPECT_EQ(TextAfter(padded, "="), std::string(998, 'a'));
}

TEST(TextBackslash, AddAndRemoveTable) {
    // An empty text stays empty when a backslash is added, since a lone backslash would name the
    // root of the current drive. Removal makes no exception for roots: "C:\" becomes "C:", which
    // Windows reads as the current folder of that drive.
    struct Case {
        const char* text;
        const char* added;
        const char* removed;
    } cases[] = {
        {"", "", ""},
        {"C:\\", "C:\\", "C:"},
        {"C:\\IDE", "C:\\IDE\\", "C:\\IDE"},
        {"C:\\IDE\\\\", "C:\\IDE\\\\", "C:\\IDE\\"},  // only one backslash goes
        {"\\", "\\", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddBackslash(c.text), c.added) << c.text;
        EXPECT_EQ(RemoveBackslash(c.text), c.removed) << c.text;
    }
}

TEST(TextCase, AsciiOnlyUpperCasing) {
    EXPECT_EQ(UpperAscii("abc-xyz \xe4\xfc"), "ABC-XYZ \xe4\xfc");  // code page letters untouched
    EXPECT_EQ(LowerAscii("ABC.BPL"), "abc.bpl");
    EXPECT_TRUE(SameTextAscii("Known Packages", "KNOWN packages"));
    // These two bytes are the small and the capital form of one letter in the Western code page,
    // yet they compare as different because only A to Z are folded.
    EXPECT_FALSE(SameTextAscii("\xe4", "\xc4"));
    EXPECT_TRUE(StartsWithText("c:\\ide\\Lib", "C:\\IDE\\"));
    EXPECT_FALSE(StartsWithText("C:\\ID", "C:\\IDE"));
}

TEST(TextTrim, BlanksAndControlCharactersBothEnds) {
    EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim(""), "");
}

TEST(TextPath, FileNamePartsTable) {
    // Folder and name together always give the path back, because the folder keeps its final
    // backslash or colon. The extension starts at the last dot of the name alone, so the dot in
    // "D:\a.b\noext" does not count, and ChangeFileExt appends where the name has none.
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* ext;
    } cases[] = {
        {"D:\\dist\\Setup.exe", "D:\\dist\\", "Setup.exe", ".exe"},
        {"Setup", "", "Setup", ""},
        {"C:file.txt", "C:", "file.txt", ".txt"},
        {"D:\\a.b\\noext", "D:\\a.b\\", "noext", ""},
        {"x.tar.gz", "", "x.tar.gz", ".gz"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path;
    }
    EXPECT_EQ(ChangeFileExt("D:\\dist\\Setup.exe", ".ini"), "D:\\dist\\Setup.ini");
    EXPECT_EQ(ChangeFileExt("D:\\d.x\\Setup", ".ini"), "D:\\d.x\\Setup.ini");
}

TEST(TextInt, ConversionTable) {
    // Leading blanks are accepted, trailing ones are not. Hexadecimal is marked by "$", "x" or
    // "0x" and may fill all 32 bits, so "$FFFFFFFF" is -1, while the decimal "2147483648" is out
    // of range. The smallest int is written as a subtraction because 2147483648 alone does not fit
    // an int.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"15", true, 15},
        {" 15", true, 15},
        {"15 ", false, 0},
        {"$F", true, 15},
        {"x1F", true, 31},
        {"0x10", true, 16},
        {"-7", true, -7},
        {"+7", true, 7},
        {"-$10", true, -16},
        {"", false, 0},
        {"  ", false, 0},
        {"1.5", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1},
        {"$FFFFFFFF", true, -1},
        {"$100000000", false, 0},
        {"99999999999999999999", false, 0},
        {"0", true, 0},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so finding it afterwards proves that a failed conversion did not
        // write to the output.
        int value = 12345;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << '"' << c.text << '"';
        if (c.ok)
            EXPECT_EQ(value, c.value) << c.text;
        else
            EXPECT_EQ(value, 12345) << "untouched on failure: " << c.text;
    }
}

TEST(TextUtf8, FromUtf16Table) {
    // The surrogate pair D83D DE00 stands for 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which
    // takes four bytes. A surrogate without its partner becomes U+FFFD, the bytes EF BF BD, and
    // the character after it is kept.
    const struct {
        std::wstring utf16;
        std::string utf8;
    } cases[] = {
        {L"", ""},
        {L"C:\\Orvik", "C:\\Orvik"},
        {std::wstring{L'J', 0xE9}, "J\xC3\xA9"},             // two bytes
        {std::wstring{0x20AC}, "\xE2\x82\xAC"},              // three bytes
        {std::wstring{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},  // a surrogate pair: four bytes
        {std::wstring{0xD83D, L'x'}, "\xEF\xBF\xBDx"},       // unpaired high surrogate
        {std::wstring{0xDE00}, "\xEF\xBF\xBD"},              // unpaired low surrogate
        {std::wstring{L'a', 0xD83D}, "a\xEF\xBF\xBD"},       // high surrogate at the end
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_TRUE(IsAscii("C:\\Orvik;$(BDS)"));
    EXPECT_FALSE(IsAscii("Jos\xE9"));
}

TEST(TextUtf8, ToUtf16Table) {
    // Each byte that cannot be decoded yields one U+FFFD, not one per broken sequence: E2 82
    // before "x" gives two and then the "x". F4 90 80 80 would be 0x110000, one past the last code
    // point, and gives four.
    const wchar_t kBad = 0xFFFD;
    const struct {
        std::string utf8;
        std::wstring utf16;
    } cases[] = {
        {"", L""},
        {"C:\\Orvik;$(BDS)", L"C:\\Orvik;$(BDS)"},
        {"J\xC3\xA9", std::wstring{L'J', 0xE9}},                     // two bytes
        {"\xD0\x96", std::wstring{0x0416}},                          // Cyrillic Zhe
        {"\xE2\x82\xAC", std::wstring{0x20AC}},                      // three bytes
        {"\xF0\x9F\x98\x80", std::wstring{0xD83D, 0xDE00}},          // four bytes: a surrogate pair
        {"\xE9t\xE9", std::wstring{kBad, L't', kBad}},               // code-page bytes are no UTF-8
        {"\xC3", std::wstring{kBad}},                                // cut short at the end
        {"\xE2\x82x", std::wstring{kBad, kBad, L'x'}},               // cut short before a letter
        {"\xC0\xAF", std::wstring{kBad, kBad}},                      // overlong "/"
        {"\xED\xA0\x80", std::wstring{kBad, kBad, kBad}},            // an encoded surrogate
        {"\xF4\x90\x80\x80", std::wstring{kBad, kBad, kBad, kBad}},  // past U+10FFFF
        {"\x80;", std::wstring{kBad, L';'}},                         // a lone continuation byte
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    // Every well-formed text comes back as it went.
    for (const auto& c : cases) {
        // Rows with a replacement character are left out, because the original bytes are lost: a
        // lone C3 would come back as EF BF BD.
        if (c.utf16.find(kBad) == std::wstring::npos) {
            EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.utf8)), c.utf8);
        }
    }
}

TEST(StringListLoad, LineEndsTable) {
    // CR LF counts as one line end, and a lone CR or LF as one each. A line end closes a line and
    // does not open another, so "a\r\nb\r\n" has two lines and an empty text has none. The fields
    // are std::string so that a row can hold a zero byte.
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},            // last line without a line end
        {"a\rb\r", {"a", "b"}},          // CR only
        {"a\r\n\r\nb", {"a", "", "b"}},  // empty lines stay
        {"\n\n", {"", ""}},
        {"", {}},
        {"\xEF\xBB\xBFKey=1\n", {"\xEF\xBB\xBFKey=1"}},  // a byte-order mark stays part of the first line
        {"  x  \n", {"  x  "}},                          // nothing trimmed
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
    };
    for (const auto& c : cases) {
        StringList list;
        list.SetText(c.bytes);
        EXPECT_EQ(list.Lines(), c.lines);
    }
}

TEST(StringListSave, EveryLineEndsInCrLf) {
    StringList list({"a", "", "b"});
    EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
    StringList reloaded;
    reloaded.SetText(list.Text());
    EXPECT_EQ(reloaded.Lines(), list.Lines());
    // An empty list saves as no bytes at all, which SetText reads back as no lines.
    EXPECT_EQ(StringList().Text(), "");
}

TEST(StringListLookup, NameValueRules) {
    // A lookup takes the first line whose text before the first "=" matches, whatever its case,
    // and pays no heed to section headers. "Component = Spaced" is passed over for "Component"
    // because its name ends in a blank.
    StringList list({"Component = Spaced", "[REGISTER]", "COMPONENT=Unit.TThing", "Component=Second",
                     "DocType= ", "Empty=", "Eq=a=b"});
    EXPECT_EQ(list.Value("Component"), "Unit.TThing");  // the section line shadows the later global key
    EXPECT_EQ(list.Value("component "), " Spaced");     // the text before "=" is compared unchanged, blank included
    EXPECT_EQ(list.Value("DocType"), " ");
    EXPECT_EQ(list.Value("Empty"), "");
    // A missing name and a name with nothing after "=" give the same empty text, so Value cannot
    // tell them apart.
    EXPECT_EQ(list.Value("Missing"), "");
    EXPECT_EQ(list.Value("eq"), "a=b");
    EXPECT_EQ(list.IndexOf("[register]"), 1);
    EXPECT_EQ(list.IndexOf("nope"), -1);
}

TEST(SemicolonList, SplitAndJoinTable) {
    // SplitList trims each entry but keeps empty ones, so even an empty text gives one entry.
    // JoinList drops the empty ones, which is why "a;;b" comes back as "a;b".
    struct Case {
        const char* text;
        std::vector<std::string> entries;
        const char* joined;
    } cases[] = {
        {"", {""}, ""},
        {"a;;b", {"a", "", "b"}, "a;b"},
        {" a ; b ;", {"a", "b", ""}, "a;b"},
        {"$(BDS)\\lib;c:\\x;", {"$(BDS)\\lib", "c:\\x", ""}, "$(BDS)\\lib;c:\\x"},
        {"a;a", {"a", "a"}, "a;a"},  // duplicates and order stay
        {";", {"", ""}, ""},
    };
    for (const auto& c : cases) {
        const StringList list = SplitList(c.text);
        EXPECT_EQ(list.Lines(), c.entries) << c.text;
        EXPECT_EQ(JoinList(list), c.joined) << c.text;
    }
}

TEST(DosTime, PackUnpackRoundTripTable) {
    // The years run from 1980 to 2107, the full range of the seven-bit year field. The seconds are
    // all even, since an odd one would not survive the round trip.
    const DosDateTime cases[] = {
        {1980, 1, 1, 0, 0, 0},
        {2024, 2, 29, 14, 37, 22},
        {2107, 12, 31, 23, 59, 58},
        {2001, 9, 9, 1, 46, 40},
    };
    for (const auto& c : cases) {
        const std::uint32_t packed = PackDosTime(c);
        const DosDateTime back = UnpackDosTime(packed);
        EXPECT_EQ(back.year, c.year);
        EXPECT_EQ(back.month, c.month);
        EXPECT_EQ(back.day, c.day);
        EXPECT_EQ(back.hour, c.hour);
        EXPECT_EQ(back.minute, c.minute);
        EXPECT_EQ(back.second, c.second);
    }
    // 14:37:22 on 2024-02-29: date 0x585D, time (14<<11)|(37<<5)|11.
    EXPECT_EQ(PackDosTime({2024, 2, 29, 14, 37, 22}), (0x585Du << 16) | ((14u << 11) | (37u << 5) | 11u));
    EXPECT_EQ(PackDosTime({2024, 2, 29, 14, 37, 23}), PackDosTime({2024, 2, 29, 14, 37, 22}));  // 2-second steps
    // Only the low 16 bits are cleared: 0x585D stays in the high half, so the day is still 29. The
    // result equals a real midnight on that date.
    const std::uint32_t marked = DosClearTimeOfDay(PackDosTime({2024, 2, 29, 14, 37, 22}));
    EXPECT_EQ(DosTimeOfDay(marked), 0u);
    EXPECT_EQ(UnpackDosTime(marked).day, 29);
}

TEST(Text, IsAbsolutePath) {
    // A complete path needs a letter, a colon and a slash of either kind, or a server and a share
    // that are both non-empty. "C:Lib" and "\Lib" still depend on the current folder or drive, and
    // after "\\?\" the rest must itself be complete.
    const std::pair<const char*, bool> cases[] = {
        {"C:\\", true},
        {"c:/x", true},
        {"C:\\Orvik\\Lib", true},
        {"\\\\server\\share", true},
        {"\\\\server\\share\\x", true},
        {"\\\\?\\C:\\x", true},
        {"\\\\?\\UNC\\srv\\sh", true},
        {"", false},
        {"Lib", false},
        {"\\Lib", false},
        {"C:", false},
        {"C:Lib", false},
        {"1:\\x", false},
        {"\\\\server", false},
        {"\\\\server\\", false},
        {"\\\\\\share", false},
        {"$(BDS)\\Lib", false},
        {"\\\\?\\Lib", false},
    };
    for (const auto& [path, absolute] : cases) EXPECT_EQ(IsAbsolutePath(path), absolute) << path;
}

TEST(Text, VolumeRootOfCompletePathsOnly) {
    // The root ends in a backslash even where the path has a forward slash or stops at the share:
    // "d:/Orvik" gives "d:\", with the letter's case kept. An empty result means that the path is
    // not complete.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\IDE\\lib", "C:\\"},
        {"d:/Orvik", "d:\\"},
        {"C:\\", "C:\\"},
        {"\\\\srv\\share\\lib\\x", "\\\\srv\\share\\"},
        {"\\\\srv\\share", "\\\\srv\\share\\"},
        {"Lib", ""},
        {"\\Lib", ""},
        {"C:Lib", ""},
        {"", ""},
        {"\\\\srv", ""},
    };
    for (const auto& [path, root] : cases) EXPECT_EQ(VolumeRoot(path), root) << path;
}

}  // namespace
}  // namespace orvik
