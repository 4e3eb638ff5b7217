// Help registration through the IDE model: the IDE's own OpenHelp files.
#include <gtest/gtest.h>

#include <string>

#include "common/SetupState.h"
#include "ide/LibraryInstall.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

using platform::RootKey;

// Builds a TComponentInstall from registry values on a fake platform and checks which help files
// its registration edits. An IDE gets its root folder from the registry; older IDEs then have a
// fixed set of OpenHelp files below Help, while BDS IDEs and IDEs that are not found have none.
// The whole registration and the single editors are called separately, because they answer
// differently for a BDS IDE. Tests that expect no edit turn on call recording first and then ask
// Touched.
class LegacyHelpIde : public ::testing::Test {
protected:
    testing::FakePlatform fake;
    SetupState state;

    TComponentInstall Make(const std::string& language, int code, const std::string& regKey, const std::string& root) {
        // The root folder must be in the registry before the object is constructed. Without it
        // RootDir stays empty and registration refuses to do anything.
        fake.Registry().SetString(RootKey::LocalMachine, regKey, "RootDir", root);
        return TComponentInstall(fake.Platform(), state, language, code, "", false);
    }
    bool Touched() {
        for (const std::string& op : fake.Faults().Log())
            if (op == "WriteFile" || op == "ReplaceFile" || op == "DeleteFile" || op == "SetFileAttributes")
                return true;
        return false;
    }
};

TEST_F(LegacyHelpIde, Delphi7RegistersInD7Files) {
    const std::string help = "C:\\Program Files\\Borland\\Delphi7\\Help\\";
    const TComponentInstall ide =
        Make("Delphi", 7, "SOFTWARE\\Borland\\Delphi\\7.0", "C:\\Program Files\\Borland\\Delphi7");
    // Both files contain the third-party heading, so the new lines go directly below it in the
    // mixed-case form, with no blank line added at the end.
    fake.Files().AddFile(help + "d7.ohi", ":Index Delphi Help=d7.hlp\r\n;Third-Party Help\r\n");
    fake.Files().AddFile(help + "d7.ohl", ":Link d7.hlp\r\n;Third-Party Help\r\n");
    fake.Files().AddFile(help + "d7.gid", "cache", platform::kAttrHidden);
    // The stem the removal builds by HelpDirName is another file; it is not touched.
    fake.Files().AddFile(help + "delphi7.ohl", ";Third-Party Help\r\n");

    EXPECT_TRUE(ide.RegisterHelp(fake.Platform(), "orvik.hlp", "Orvik"));
    EXPECT_EQ(*fake.Files().Content(help + "d7.ohi"),
              ":Index Delphi Help=d7.hlp\r\n;Third-Party Help\r\n:Index Orvik=orvik.hlp\r\n");
    EXPECT_EQ(*fake.Files().Content(help + "d7.ohl"), ":Link d7.hlp\r\n;Third-Party Help\r\n:Link orvik.hlp\r\n");
    EXPECT_FALSE(fake.Files().Exists(help + "d7.gid"));
    EXPECT_EQ(*fake.Files().Content(help + "delphi7.ohl"), ";Third-Party Help\r\n");
}

TEST_F(LegacyHelpIde, BdsIdesHaveNoOpenHelp) {
    const TComponentInstall ide = Make("Delphi", 2009, "SOFTWARE\\CodeGear\\BDS\\6.0", "C:\\RAD");
    fake.Files().AddFile("C:\\RAD\\Help\\d6.ohl", ";Third-Party Help\r\n");
    fake.Files().AddFile("C:\\RAD\\Help\\x.ohl", ";Third-Party Help\r\n");
    fake.Faults().RecordLog(true);
    // Registration as a whole reports false here, although .ohl files with a fitting heading exist
    // in the Help folder.
    EXPECT_FALSE(ide.RegisterHelp(fake.Platform(), "orvik.hlp", "Orvik"));
    // The single-line editors do nothing for a BDS IDE and say all is well...
    EXPECT_TRUE(ide.AddHelpLink(fake.Platform(), "C:\\RAD\\Help\\x.ohl", "orvik.hlp"));
    EXPECT_TRUE(ide.AddHelpIndex(fake.Platform(), "C:\\RAD\\Help\\x.ohl", "orvik.hlp", "Orvik"));
    EXPECT_FALSE(Touched());
    EXPECT_EQ(*fake.Files().Content("C:\\RAD\\Help\\x.ohl"), ";Third-Party Help\r\n");
    // ...except the heading editor, which edits whatever file it is given.
    EXPECT_TRUE(ide.AddHelpContents(fake.Platform(), "C:\\RAD\\Help\\x.ohl", "THIRD-PARTY HELP", ":Link orvik.hlp"));
    EXPECT_EQ(*fake.Files().Content("C:\\RAD\\Help\\x.ohl"), ";Third-Party Help\r\n:Link orvik.hlp\r\n");
}

TEST_F(LegacyHelpIde, EditorsOnFilesOfAnIdeBeforeBds) {
    const TComponentInstall ide = Make("C++Builder", 4, "SOFTWARE\\Borland\\C++Builder\\4.0", "C:\\CBuilder4");
    const std::string ohl = "C:\\CBuilder4\\Help\\bcb4.ohl";
    fake.Files().AddFile(ohl, ":LINK bcb4.hlp\r\n");
    EXPECT_TRUE(ide.AddHelpLink(fake.Platform(), ohl, "orvik.hlp"));
    EXPECT_TRUE(ide.AddHelpIndex(fake.Platform(), ohl, "orvik.hlp", "Orvik"));
    // Without index lines the index line goes after the last line, the blank one included.
    EXPECT_EQ(*fake.Files().Content(ohl), ":LINK bcb4.hlp\r\n:LINK orvik.hlp\r\n\r\n:INDEX Orvik=orvik.hlp\r\n\r\n");
    // The file has no such heading, so there is no place to insert the line and the answer is
    // false. The heading editor does not fall back to the end of the file.
    EXPECT_FALSE(ide.AddHelpContents(fake.Platform(), ohl, "THIRD-PARTY HELP", ":Link orvik.hlp"));
    EXPECT_FALSE(ide.AddHelpLink(fake.Platform(), "C:\\CBuilder4\\Help\\none.ohl", "orvik.hlp"));
    EXPECT_FALSE(fake.Files().Exists("C:\\CBuilder4\\Help\\none.ohl"));

    fake.Files().AddFile("C:\\CBuilder4\\Help\\bcb4.ohi", "");
    fake.Files().AddFile("C:\\CBuilder4\\Help\\bcb4.gid", "cache", platform::kAttrReadOnly);
    // The link is in bcb4.ohl from the call above, and an entry already present counts as success.
    // The read-only cache file has to go as well.
    EXPECT_TRUE(ide.RegisterHelp(fake.Platform(), "orvik.hlp", "Orvik"));
    EXPECT_EQ(*fake.Files().Content("C:\\CBuilder4\\Help\\bcb4.ohi"), ":INDEX Orvik=orvik.hlp\r\n\r\n");
    EXPECT_FALSE(fake.Files().Exists("C:\\CBuilder4\\Help\\bcb4.gid"));
    // An empty help file name is refused even though this IDE's files are all there.
    EXPECT_FALSE(ide.RegisterHelp(fake.Platform(), "", "Orvik"));
}

TEST_F(LegacyHelpIde, IdeNotFoundEditsNothing) {
    const TComponentInstall ide(fake.Platform(), state, "Delphi", 7, "", false);
    // Without a RootDir value in the registry the object is still built, only with an empty root;
    // the test stops here if that does not hold.
    ASSERT_TRUE(ide.RootDir.empty());
    fake.Faults().RecordLog(true);
    EXPECT_FALSE(ide.RegisterHelp(fake.Platform(), "orvik.hlp", "Orvik"));
    EXPECT_FALSE(Touched());
}

}  // namespace
}  // namespace orvik
