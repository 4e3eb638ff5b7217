// The IDE model's registry primitives and folder macros.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/SetupState.h"
#include "ide/LibraryInstall.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using platform::RootKey;

const char kBase[] = "SOFTWARE\\CodeGear\\BDS\\7.0";  // Delphi 2010
// The same path is used below two roots: the local machine's holds the common documents folder,
// the current user's the personal one.
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class IdeRegistry : public ::testing::Test {
protected:
    testing::FakePlatform fake;
    SetupState state;
    // Bound to the fake's 8-bit registry, so it must stay declared after fake: members are
    // initialized in the order of declaration.
    platform::RegistryA& registry = fake.Platform().registryA;

    // Delphi 2010 at C:\IDE\ with the documents folders of the examples.
    void SeedDelphi2010() {
        // Tests call this before Make, so that the object finds the root and documents folders
        // when it is built. The root has a trailing backslash and the documents folders have none,
        // which matters for the doubled backslashes expected in ExpandPath.
        fake.Registry().SetString(RootKey::LocalMachine, kBase, "RootDir", "C:\\IDE\\");
        fake.Registry().SetString(RootKey::LocalMachine, kShellFolders, "Common Documents", "P:\\Docs");
        fake.Registry().SetString(RootKey::CurrentUser, kShellFolders, "Personal", "U:\\Docs");
    }
    // No "Language" text is passed, so the kind and the number alone decide the key. Number 2010
    // must lead to kBase.
    TComponentInstall Make(const std::string& name, int code) {
        return TComponentInstall(fake.Platform(), state, name, code, "", false);
    }
    // Raw bytes through the 8-bit view, exactly as given.
    void SeedRaw(RootKey root, const std::string& path, const std::string& name, std::uint32_t type,
                 const std::string& data) {
        platform::RegKey key;
        // CreateKey has to succeed for an existing key too, because several values are seeded into
        // one key. A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_EQ(registry.CreateKey(root, path, key), platform::kErrorSuccess);
        ASSERT_EQ(registry.SetValue(*key, name, type, data), platform::kErrorSuccess);
    }
    platform::RegValue Stored(RootKey root, const std::string& path, const std::string& name) {
        platform::RegKey key;
        platform::RegValue value;
        // EXPECT is used because ASSERT needs a function that returns void. The check of key below
        // then avoids dereferencing a key that was not opened; the caller gets an empty value and
        // the test is already marked as failed.
        EXPECT_EQ(registry.OpenKey(root, path, platform::KeyAccess::Read, key), platform::kErrorSuccess);
        if (key) {
            EXPECT_EQ(registry.QueryValue(*key, name, value), platform::kErrorSuccess);
        }
        return value;
    }
};

// A leading backslash makes a key relative to the IDE's own key. Without it the text is taken as a
// full path, even a bare "Library", so a forgotten backslash is not repaired.
TEST_F(IdeRegistry, QualifyKey) {
    const TComponentInstall ide = Make("Delphi", 2010);
    EXPECT_EQ(ide.QualifyKey("\\Palette"), std::string(kBase) + "\\Palette");
    EXPECT_EQ(ide.QualifyKey("\\Library\\Win32"), std::string(kBase) + "\\Library\\Win32");
    EXPECT_EQ(ide.QualifyKey("SOFTWARE\\X"), "SOFTWARE\\X");
    EXPECT_EQ(ide.QualifyKey("Library"), "Library");
}

TEST_F(IdeRegistry, ReadStringTakesWholeValuesOfAnyType) {
    const std::string key = std::string(kBase) + "\\Library";
    // Builds a list of at least 12000 characters, which a reader with a fixed buffer of a few KB
    // could not return whole.
    const std::string longPath = [] {
        std::string text;
        for (int i = 0; text.size() < 12000; ++i) text += "C:\\Components\\Vendor" + std::to_string(i) + "\\Lib;";
        return text;
    }();
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string data;
        std::string expected;
    };
    // The type is ignored and the text ends at the first zero byte or, without one, at the end of
    // the data. The DWORD row holds the bytes 43 42 41 00 and reads as "CBA". The expand row's 9
    // bytes are 7 characters and two zeros, and %X% is not expanded. The 4097-byte row is one byte
    // over 4 KB and has no zero at all.
    const std::vector<Case> cases = {
        {"sz with zero", platform::kRegSz, std::string("C:\\Lib\0", 7), "C:\\Lib"},
        {"sz without zero", platform::kRegSz, "C:\\Lib", "C:\\Lib"},
        {"expand sz", platform::kRegExpandSz, std::string("%X%\\Lib\0", 9), "%X%\\Lib"},
        {"dword read as bytes", platform::kRegDword, std::string("CBA\0", 4), "CBA"},
        {"binary to the first zero", platform::kRegBinary, std::string("ab\0cd", 5), "ab"},
        {"empty sz", platform::kRegSz, "", ""},
        {"exactly 4097 bytes", platform::kRegSz, std::string(4097, 'a'), std::string(4097, 'a')},
        {"longer than 4 KB", platform::kRegSz, longPath, longPath},
    };
    for (const Case& c : cases) SeedRaw(RootKey::CurrentUser, key, c.name, c.type, c.data);
    const TComponentInstall ide = Make("Delphi", 2010);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The relative and the full form of the key must reach the same value.
        EXPECT_EQ(ide.ReadString(RootKey::CurrentUser, "\\Library", c.name), c.expected);
        EXPECT_EQ(ide.ReadString(RootKey::CurrentUser, key, c.name), c.expected);
    }
    // A missing value, a missing key and the wrong root all give an empty string. A caller cannot
    // tell them from a stored empty value, like the "empty sz" row.
    EXPECT_EQ(ide.ReadString(RootKey::CurrentUser, "\\Library", "no such value"), "");
    EXPECT_EQ(ide.ReadString(RootKey::CurrentUser, "\\No Such Key", "sz with zero"), "");
    EXPECT_EQ(ide.ReadString(RootKey::LocalMachine, "\\Library", "sz with zero"), "");
}

TEST_F(IdeRegistry, ReadValueNames) {
    auto& reg = fake.Registry();
    // Known Packages keeps its data in the value names, which are the package paths, so the names
    // have to come back complete.
    const std::string key = std::string(kBase) + "\\Known Packages";
    reg.SetString(RootKey::CurrentUser, key, "", "default");
    reg.SetString(RootKey::CurrentUser, key, "C:\\B\\second.bpl", "B");
    reg.SetString(RootKey::CurrentUser, key, "C:\\A\\first.bpl", "A");
    // 3 + 3000 + 4 = 3007 characters, far longer than a usual path, to show that names are not
    // cut.
    const std::string longName = "C:\\" + std::string(3000, 'x') + ".bpl";
    reg.SetString(RootKey::CurrentUser, key, longName, "long");
    reg.SetDword(RootKey::CurrentUser, key, "C:\\C\\third.bpl", 1);
    reg.SetString(RootKey::CurrentUser, std::string(kBase) + "\\Only Default", "", "x");
    const TComponentInstall ide = Make("Delphi", 2010);

    // Five values were stored and four come back: the unnamed default value is left out. The DWORD
    // counts like the strings, and the order is that of storing, B before A, not alphabetical.
    EXPECT_EQ(ide.ReadValueNames(RootKey::CurrentUser, "\\Known Packages").Lines(),
              (std::vector<std::string>{"C:\\B\\second.bpl", "C:\\A\\first.bpl", longName, "C:\\C\\third.bpl"}));
    EXPECT_EQ(ide.ReadValueNames(RootKey::CurrentUser, key).Count(), 4);
    // The key exists, but its one value is the unnamed default, so the result is as empty as for
    // the missing key below.
    EXPECT_EQ(ide.ReadValueNames(RootKey::CurrentUser, "\\Only Default").Count(), 0);
    EXPECT_EQ(ide.ReadValueNames(RootKey::CurrentUser, "\\Missing").Count(), 0);
    EXPECT_EQ(ide.ReadValueNames(RootKey::LocalMachine, "\\Known Packages").Count(), 0);
}

TEST_F(IdeRegistry, WriteStringStoresBytesWithoutZero) {
    const std::string key = std::string(kBase) + "\\Library";
    // The key must exist first, because WriteString does not create one.
    fake.Registry().CreateKey(RootKey::CurrentUser, key);
    fake.Registry().SetString(RootKey::CurrentUser, key, "Search Path", "old");
    const TComponentInstall ide = Make("Delphi", 2010);
    // 9000 + 14 = 9014 bytes, to show that long lists are stored and read back without being cut.
    const std::string longList = std::string(9000, 'p') + ";C:\\Quarry\\Lib";
    struct Case {
        const char* name;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"Search Path", "C:\\Lib;C:\\Quarry\\Lib"},  // replaces the old value
        {"Empty", ""},
        {"Long", longList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ide.WriteString(RootKey::CurrentUser, "\\Library", c.name, c.value));
        // Checked through the raw value, because ReadString stops at the first zero and would hide
        // a stored terminator.
        const platform::RegValue stored = Stored(RootKey::CurrentUser, key, c.name);
        EXPECT_EQ(stored.type, platform::kRegSz);
        EXPECT_EQ(stored.data, c.value);  // no terminating zero
        EXPECT_EQ(ide.ReadString(RootKey::CurrentUser, "\\Library", c.name), c.value);
    }
}

TEST_F(IdeRegistry, WriteStringIntoMissingKeyCreatesNothingAndSaysSo) {
    const TComponentInstall ide = Make("Delphi", 2010);
    // Exports the whole current-user root, so a key created anywhere on the way to the missing one
    // would show up in the comparison.
    const std::string before = fake.Registry().Export(RootKey::CurrentUser, "");
    // Tries a key relative to the IDE and then a full path of which no part was created. Both must
    // return false.
    EXPECT_FALSE(ide.WriteString(RootKey::CurrentUser, "\\Known Packages", "C:\\Q\\Quarry.bpl", "Quarry"));
    EXPECT_FALSE(ide.WriteString(RootKey::CurrentUser, "SOFTWARE\\Nowhere\\Deep", "A", "B"));
    EXPECT_EQ(fake.Registry().Export(RootKey::CurrentUser, ""), before);
    EXPECT_FALSE(fake.Registry().HasKey(RootKey::CurrentUser, std::string(kBase) + "\\Known Packages"));
}

TEST_F(IdeRegistry, WriteStringReportsAFailedSet) {
    const std::string key = std::string(kBase) + "\\Palette";
    // With the key in place the open succeeds, so the false below comes from the failed set and
    // not from a missing key.
    fake.Registry().CreateKey(RootKey::CurrentUser, key);
    const TComponentInstall ide = Make("Delphi", 2010);
    // The fault matches by part of the operation's name, so other registry calls keep working.
    fake.Faults().FailWhen([](const std::string& operation, const std::string&) {
        return operation.find("SetValue") != std::string::npos;
    });
    EXPECT_FALSE(ide.WriteString(RootKey::CurrentUser, "\\Palette", "Quarry", "TQuarryTable"));
    fake.Faults().Clear();
    EXPECT_FALSE(fake.Registry().HasValue(RootKey::CurrentUser, key, "Quarry"));
}

TEST_F(IdeRegistry, DeleteValue) {
    const std::string key = std::string(kBase) + "\\Known Packages";
    fake.Registry().SetString(RootKey::CurrentUser, key, "C:\\Q\\Quarry.bpl", "Quarry");
    fake.Registry().SetString(RootKey::CurrentUser, key, "C:\\Other.bpl", "Other");
    const TComponentInstall ide = Make("Delphi", 2010);

    // The name is given in lower case although it was stored in mixed case: value names are
    // compared without regard to case, as Windows does. The neighbour must survive.
    EXPECT_TRUE(ide.DeleteValue(RootKey::CurrentUser, "\\Known Packages", "c:\\q\\quarry.bpl"));
    EXPECT_FALSE(fake.Registry().HasValue(RootKey::CurrentUser, key, "C:\\Q\\Quarry.bpl"));
    EXPECT_TRUE(fake.Registry().HasValue(RootKey::CurrentUser, key, "C:\\Other.bpl"));

    // A missing value in an existing key gives false, while a missing key, tried next, gives true.
    // Callers must not read false as "the value is still there".
    EXPECT_FALSE(ide.DeleteValue(RootKey::CurrentUser, "\\Known Packages", "C:\\Q\\Quarry.bpl"));  // already gone
    // Nothing to delete without the key: reported as done, and nothing created.
    EXPECT_TRUE(ide.DeleteValue(RootKey::CurrentUser, "\\Palette", "Quarry"));
    EXPECT_FALSE(fake.Registry().HasKey(RootKey::CurrentUser, std::string(kBase) + "\\Palette"));
}

// Sets an open that fails apart from a key that does not exist. A missing key counts as done for
// DeleteValue, but any such error must give false, since the value may still be there.
TEST_F(IdeRegistry, DeleteValueInAKeyThatCannotBeOpenedFails) {
    const std::string key = std::string(kBase) + "\\Known Packages";
    fake.Registry().SetString(RootKey::CurrentUser, key, "C:\\Q\\Quarry.bpl", "Quarry");
    const TComponentInstall ide = Make("Delphi", 2010);
    fake.Faults().FailWhen([](const std::string& operation, const std::string&) {
        return operation.find("OpenKey") != std::string::npos;
    });
    EXPECT_FALSE(ide.DeleteValue(RootKey::CurrentUser, "\\Known Packages", "C:\\Q\\Quarry.bpl"));
    EXPECT_FALSE(ide.WriteString(RootKey::CurrentUser, "\\Known Packages", "C:\\Q\\Quarry.bpl", "New"));
    fake.Faults().Clear();
    // The old data proves that neither the deletion nor the write of "New" got through.
    EXPECT_EQ(fake.Registry().GetString(RootKey::CurrentUser, key, "C:\\Q\\Quarry.bpl"), "Quarry");
}

TEST_F(IdeRegistry, CollapsePath) {
    struct Case {
        const char* language;
        int code;
        const char* rootDir;  // nullptr: not installed
        const char* path;
        const char* expected;
    };
    // The root is cut off the front, ignoring case, and the macro with a backslash is put there.
    // Cutting "C:\IDE\" from "c:\ide\Lib\Win32" leaves "Lib\Win32" and gives "$(BDS)\Lib\Win32".
    // With the root "C:\IDE" the rest still starts with its own backslash, hence the doubled one
    // in the second row. The rest keeps its letter case, and a path that is the bare root becomes
    // the macro and a backslash.
    const std::vector<Case> cases = {
        {"Delphi", 2010, "C:\\IDE\\", "c:\\ide\\Lib\\Win32", "$(BDS)\\Lib\\Win32"},
        {"Delphi", 2010, "C:\\IDE", "c:\\ide\\Lib\\Win32", "$(BDS)\\\\Lib\\Win32"},
        {"Delphi", 2010, "C:\\IDE\\", "C:\\IDE\\", "$(BDS)\\"},
        {"Delphi", 2010, "C:\\IDE\\", "C:\\Other\\Lib", "C:\\Other\\Lib"},
        {"Delphi", 2010, "C:\\IDE\\", "D:\\C:\\IDE\\Lib", "D:\\C:\\IDE\\Lib"},  // only at the start
        {"Delphi", 2010, "C:\\IDE\\", "C:\\ID", "C:\\ID"},
        {"Delphi", 2010, nullptr, "C:\\IDE\\Lib", "C:\\IDE\\Lib"},
        {"Delphi", 7, "C:\\D7\\", "c:\\D7\\Source\\Vcl", "$(DELPHI)\\Source\\Vcl"},
        {"C++Builder", 5, "C:\\CB5\\", "C:\\CB5\\Lib\\Obj", "$(BCB)\\Lib\\Obj"},
        {"Delphi", 3, "C:\\D3\\", "C:\\D3\\Lib", "C:\\D3\\Lib"},  // no macro before version 4
        {"C++Builder", 1, "C:\\CB1\\", "C:\\CB1\\Lib", "C:\\CB1\\Lib"},
        // A sibling folder whose name begins like the root is not below it,
        // whether or not the root is written with its trailing backslash.
        {"Delphi", 7, "C:\\D7", "C:\\D7Extra\\Orvik", "C:\\D7Extra\\Orvik"},
        {"Delphi", 7, "C:\\D7\\", "C:\\D7Extra\\Orvik", "C:\\D7Extra\\Orvik"},
        {"Delphi", 7, "C:\\D7", "C:\\D7\\Extra\\Orvik", "$(DELPHI)\\\\Extra\\Orvik"},
        {"Delphi", 7, "C:\\D7", "c:\\d7", "$(DELPHI)\\"},
        {"C++Builder", 6, "C:\\CBuilder6", "C:\\CBuilder6 Tools\\X", "C:\\CBuilder6 Tools\\X"},
        {"Delphi", 2010, "C:\\IDE\\", "C:\\IDE.old\\Lib", "C:\\IDE.old\\Lib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.code) + " " + c.path);
        testing::FakePlatform local;
        // This first object just supplies the RegKey under which RootDir is to be stored. The one
        // under test is built afterwards, so that it finds the root when constructed.
        TComponentInstall probe(local.Platform(), state, c.language, c.code, "", false);
        if (c.rootDir) local.Registry().SetString(RootKey::LocalMachine, probe.RegKey, "RootDir", c.rootDir);
        const TComponentInstall ide(local.Platform(), state, c.language, c.code, "", false);
        EXPECT_EQ(ide.CollapsePath(c.path), c.expected);
    }
}

TEST_F(IdeRegistry, ExpandPathExamples) {
    SeedDelphi2010();
    const TComponentInstall ide = Make("Delphi", 2010);
    // The expected paths below are put together from these three fields, so the test stops here if
    // one is wrong.
    ASSERT_EQ(ide.CommonDir, "P:\\Docs\\RAD Studio");
    ASSERT_EQ(ide.UserDir, "U:\\Docs\\RAD Studio");
    ASSERT_EQ(ide.VersionKey, "7.0");
    struct Case {
        const char* path;
        const char* expected;
    };
    // At most one macro is replaced per call, and just its first occurrence: "$(BDS)\a;$(BDS)\b"
    // keeps the second. Names match in any letter case. The root goes in with its own backslash,
    // so "$(BDS)\lib" becomes "C:\IDE\\lib". The common and user macros add the version, "7.0",
    // while the projects macro adds "Projects" to the user folder. $(BDSLIB) must not be mistaken
    // for $(BDS).
    const std::vector<Case> cases = {
        {"$(BDS)\\lib", "C:\\IDE\\\\lib"},
        {"$(bds)\\Lib", "C:\\IDE\\\\Lib"},
        {"$(bdscommondir)\\Dcp", "P:\\Docs\\RAD Studio\\7.0\\Dcp"},
        {"$(BDSPROJECTSDIR)\\Demos", "U:\\Docs\\RAD Studio\\Projects\\Demos"},
        {"$(BDSUSERDIR)\\Imports", "U:\\Docs\\RAD Studio\\7.0\\Imports"},
        {"$(BDS)\\a;$(BDS)\\b", "C:\\IDE\\\\a;$(BDS)\\b"},
        {"C:\\Other", "C:\\Other"},
        {"$(BDSCOMMONDIR)\\A;$(BDSUSERDIR)\\B", "P:\\Docs\\RAD Studio\\7.0\\A;$(BDSUSERDIR)\\B"},
        // The root macro goes first wherever it stands; then the fixed order.
        {"X;$(BDSUSERDIR)\\B;$(BDS)\\C", "X;$(BDSUSERDIR)\\B;C:\\IDE\\\\C"},
        {"$(BDSUSERDIR)\\B;$(BDSPROJECTSDIR)\\P", "$(BDSUSERDIR)\\B;U:\\Docs\\RAD Studio\\Projects\\P"},
        {"$(BDSLIB)\\$(Platform)\\release", "$(BDSLIB)\\$(Platform)\\release"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ide.ExpandPath(c.path), c.expected);
    }
}

TEST_F(IdeRegistry, ExpandPathBeforeBDS) {
    // Stored without a trailing backslash, so the expansion below has a single one, unlike the
    // Delphi 2010 examples.
    fake.Registry().SetString(RootKey::LocalMachine, "SOFTWARE\\Borland\\Delphi\\7.0", "RootDir", "C:\\D7");
    fake.Registry().SetString(RootKey::LocalMachine, "SOFTWARE\\Borland\\Delphi\\3.0", "RootDir", "C:\\D3");
    const TComponentInstall d7 = Make("Delphi", 7);
    EXPECT_EQ(d7.ExpandPath("$(delphi)\\Lib"), "C:\\D7\\Lib");
    // Delphi 7 knows its own root macro alone; the BDS macros must pass through unchanged instead
    // of becoming empty.
    EXPECT_EQ(d7.ExpandPath("$(BDSUSERDIR)\\X"), "$(BDSUSERDIR)\\X");
    EXPECT_EQ(d7.ExpandPath("$(BDS)\\X"), "$(BDS)\\X");
    const TComponentInstall d3 = Make("Delphi", 3);
    EXPECT_EQ(d3.ExpandPath("$(BDSUSERDIR)\\X"), "$(BDSUSERDIR)\\X");
    // Version 3 has no macro in either direction, even though its RootDir is stored.
    EXPECT_EQ(d3.ExpandPath("$(DELPHI)\\X"), "$(DELPHI)\\X");
    EXPECT_EQ(d3.CollapsePath("C:\\D3\\X"), "C:\\D3\\X");
}

TEST_F(IdeRegistry, ExpandPathOfAnIdeNotFound) {
    const TComponentInstall ide = Make("Delphi", 2010);
    // With no root in the registry the macro is replaced by nothing, which leaves "\lib". The
    // common folder shrinks to "RAD Studio" in the same way, so the second result is a relative
    // path. Callers have to make sure that the IDE was found.
    EXPECT_EQ(ide.ExpandPath("$(BDS)\\lib"), "\\lib");
    EXPECT_EQ(ide.ExpandPath("$(BDSCOMMONDIR)\\A"), "RAD Studio\\7.0\\A");
}

TEST_F(IdeRegistry, HelpDirName) {
    struct Case {
        const char* language;
        int code;
        const char* expected;
    };
    // Delphi always carries its number, C++Builder from 4 on; versions 1 and 3 are plain "bcb".
    // The last row shows that the language word may come in lower case.
    const std::vector<Case> cases = {
        {"Delphi", 5, "delphi5"},  {"Delphi", 7, "delphi7"}, {"Delphi", 2, "delphi2"}, {"C++Builder", 5, "bcb5"},
        {"C++Builder", 4, "bcb4"}, {"C++Builder", 3, "bcb"}, {"C++Builder", 1, "bcb"}, {"delphi", 6, "delphi6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.code));
        EXPECT_EQ(Make(c.language, c.code).HelpDirName(), c.expected);
    }
}

TEST_F(IdeRegistry, DocumentsFolders) {
    // A missing key and, two lines below, a key without the value both give an empty string, not a
    // lone backslash.
    EXPECT_EQ(GetCommonDocumentsDir(registry), "");
    EXPECT_EQ(GetUserDocumentsDir(registry), "");
    fake.Registry().CreateKey(RootKey::LocalMachine, kShellFolders);
    EXPECT_EQ(GetCommonDocumentsDir(registry), "");

    fake.Registry().SetString(RootKey::LocalMachine, kShellFolders, "Common Documents", "C:\\Users\\Public\\Documents");
    fake.Registry().SetString(RootKey::CurrentUser, kShellFolders, "Personal", "U:\\Docs\\");
    // The result ends in exactly one backslash: it is added to the first folder and not doubled on
    // the second, which was stored with one. Callers can append a name directly.
    EXPECT_EQ(GetCommonDocumentsDir(registry), "C:\\Users\\Public\\Documents\\");
    EXPECT_EQ(GetUserDocumentsDir(registry), "U:\\Docs\\");

    // Deeper than MAX_PATH is still a folder.
    std::string deep = "\\\\?\\D:";
    while (deep.size() < 600) deep += "\\Documents of a long user name";
    // The prefix has 6 characters and each round adds 30, so 20 rounds give 606, well over the 260
    // of MAX_PATH. The folder must come back whole, with its backslash added.
    fake.Registry().SetString(RootKey::CurrentUser, kShellFolders, "Personal", deep);
    EXPECT_EQ(GetUserDocumentsDir(registry), deep + "\\");
}

}  // namespace
}  // namespace orvik
