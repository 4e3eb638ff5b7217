// EnvOptions.proj gets only this installation's own entry: not the rest of
// the registry's list, nothing inside an XML comment; an installation and its
// removal give the file back byte for byte.
#include <gtest/gtest.h>

#include "StepsTestWorld.h"
#include "ide/EnvOptions.h"
#include "steps/PathRegistration.h"
#include "steps/Removal.h"

namespace orvik::steptest {
namespace {

// Checks an edit of the IDE's library path file at two levels. The first test runs a whole
// installation step and the removal through an in-memory world and compares the complete file
// after each. The second hands lines straight to the editing function, to pin down where a comment
// begins and ends. Project builds the text before and the text expected after, so a difference in
// any byte fails the test.
const char* const kFile = "C:\\Users\\me\\AppData\\Roaming\\Embarcadero\\BDS\\15.0\\EnvOptions.proj";

// The comment goes inside the Win32 group, right after its live element, so it has to bring its
// own line ends; an empty one adds nothing.
std::string Project(const std::string& win32, const std::string& win64, const std::string& comment) {
    return "<Project>\r\n"
           "  <PropertyGroup Condition=\"'$(Platform)'=='Win32'\">\r\n"
           "    <DelphiLibraryPath>" +
           win32 + "</DelphiLibraryPath>\r\n" + comment +
           "  </PropertyGroup>\r\n"
           "  <PropertyGroup Condition=\"'$(Platform)'=='Win64'\">\r\n"
           "    <DelphiLibraryPath>" +
           win64 +
           "</DelphiLibraryPath>\r\n"
           "  </PropertyGroup>\r\n"
           "</Project>\r\n";
}

TEST(EnvOptionsOwnEntry, OnlyTheInstallationsEntryGoesInAndComesOutAgain) {
    const std::string comment1 = "  <!-- <DelphiLibraryPath>old</DelphiLibraryPath> -->\r\n";
    // Here the commented element stands on a line with no comment marks of its own, so only what
    // was read on the line before tells that it must be skipped.
    const std::string comment2 =
        "  <!-- kept for later:\r\n    <DelphiLibraryPath>older</DelphiLibraryPath>\r\n  -->\r\n";
    const struct {
        const char* name;
        std::string comment;
    } table[] = {{"no comment", ""}, {"a comment on one line", comment1}, {"a comment over lines", comment2}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // Each row gets a new world, because a file or registry value left by the row before would
        // change what is added or removed.
        StepsWorld world;
        // kFile lies below this folder, which is how the step comes to the seeded file.
        world.fake.Shell().environment["APPDATA"] = "C:\\Users\\me\\AppData\\Roaming";
        // The element holds less than the registry's list: the IDE keeps both.
        const std::string original = Project("$(BDSLIB)\\$(Platform)\\release", "", row.comment);
        world.fake.Files().AddFile(kFile, original);

        AddSearchPath(*world.session, "C:\\Lib\\Units");
        // The filled Win32 element gets a semicolon and the folder; the empty Win64 element gets
        // its Win64 subfolder with no semicolon in front.
        EXPECT_EQ(world.fake.Files().Content(kFile),
                  Project("$(BDSLIB)\\$(Platform)\\release;C:\\Lib\\Units", "C:\\Lib\\Units\\Win64", row.comment))
            << "the entry alone, nothing else of the registry's list, nothing in the comment";

        RemoveInstalled(*world.session);
        // The Win64 element must be empty again, not dropped, and no semicolon may stay behind in
        // Win32.
        EXPECT_EQ(world.fake.Files().Content(kFile), original) << "byte for byte";
    }
}

TEST(EnvOptionsOwnEntry, AnElementInsideACommentIsNeverEdited) {
    // Two live elements share a line with the end of a comment: b follows a comment closed on its
    // own line, d follows one opened two lines earlier.
    std::vector<std::string> lines = {
        "<PropertyGroup Condition=\"'$(Platform)'=='Win32'\">",
        "<!-- <DelphiLibraryPath>a</DelphiLibraryPath> --><DelphiLibraryPath>b</DelphiLibraryPath>",
        "<!--",
        "<DelphiLibraryPath>c</DelphiLibraryPath>",
        "--> <DelphiLibraryPath>d</DelphiLibraryPath>",
    };
    // The result is true because lines changed. Both live elements of the group get the entry, so
    // b becomes b;C:\L and d becomes d;C:\L, while a and c stay.
    EXPECT_TRUE(EditEnvOptionsLines(lines, EnvOptionsEdit{"DelphiLibraryPath", "Win32", "C:\\L", ""}));
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "<PropertyGroup Condition=\"'$(Platform)'=='Win32'\">",
                  "<!-- <DelphiLibraryPath>a</DelphiLibraryPath> --><DelphiLibraryPath>b;C:\\L</DelphiLibraryPath>",
                  "<!--",
                  "<DelphiLibraryPath>c</DelphiLibraryPath>",
                  "--> <DelphiLibraryPath>d;C:\\L</DelphiLibraryPath>",
              }));
}

}  // namespace
}  // namespace orvik::steptest
