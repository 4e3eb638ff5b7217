// Folders compared as Windows sees them: spellings of one folder are one, a
// folder is within another only at a separator, short names are resolved.
#include <gtest/gtest.h>

#include "steps/SameFolder.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

TEST(SameFolder, SpellingsOfOneFolderShareTheirKey) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"C:\\IDE\\\\Orvik\\Units", "C:\\IDE\\Orvik\\Units", true},  // a root folder ending in "\" expanded
        {"c:/ide/orvik/units/", "C:\\IDE\\Orvik\\Units", true},
        {"C:\\IDE\\.\\Orvik\\Sub\\..\\Units", "C:\\IDE\\Orvik\\Units", true},
        {"C:\\..\\IDE", "C:\\IDE", true},  // never above the root
        {"\\\\?\\C:\\IDE\\Orvik", "C:\\IDE\\Orvik", true},
        {"\\\\?\\UNC\\server\\share\\Orvik", "\\\\SERVER\\Share\\orvik\\", true},
        {"C:\\PROGRA~1\\Orvik", "C:\\Program Files\\Orvik", true},              // short name of an existing folder
        {"C:\\PROGRA~1\\New\\Deeper", "C:\\Program Files\\New\\Deeper", true},  // only the start exists
        {"C:\\IDE\\Orvik", "C:\\IDE\\Orvik2", false},
        {"C:\\IDE\\Orvik", "D:\\IDE\\Orvik", false},
        {"C:\\NOSUCH~1\\Orvik", "C:\\No such folder\\Orvik", false},  // no folder, no long name
    };
    testing::FakePlatform fake;
    fake.Files().AddFolder("C:\\Program Files");
    fake.Files().SetShortName("C:\\Program Files", "PROGRA~1");
    platform::FileSystem& files = fake.Platform().files;
    for (const Case& c : cases) {
        EXPECT_EQ(SameFolder(files, c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameFolder(files, c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST(SameFolder, WithinMeansTheFolderItselfOrBelowIt) {
    struct Case {
        const char* path;
        const char* folder;
        bool within;
    };
    const Case cases[] = {
        {"D:\\Dist\\Units\\A.dcu", "D:\\Dist\\", true},
        {"d:/dist//units/A.dcu", "D:\\Dist", true},
        {"D:\\Dist", "D:\\Dist\\", true},
        {"D:\\Distribution\\A.dcu", "D:\\Dist", false},  // a longer name is no subfolder
        {"D:\\Dist\\..\\Other\\A.dcu", "D:\\Dist", false},
        {"D:\\DIST~1\\Units\\A.dcu", "D:\\Dist Files", true},
        {"D:\\Anything", "D:\\", true},
        {"\\\\server\\share\\Orvik\\A.dcu", "\\\\Server\\Share", true},
        {"\\\\server\\shared\\A.dcu", "\\\\server\\share", false},
        {"C:\\Lib\\A.dcu", "", false},  // no folder holds nothing
    };
    testing::FakePlatform fake;
    fake.Files().AddFolder("D:\\Dist Files\\Units");
    fake.Files().SetShortName("D:\\Dist Files", "DIST~1");
    platform::FileSystem& files = fake.Platform().files;
    for (const Case& c : cases)
        EXPECT_EQ(FolderWithin(files, c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

TEST(SameFolder, OnlyShortLookingPartsAskTheFileSystem) {
    testing::FakePlatform fake;
    fake.Files().AddFolder("C:\\Program Files");
    fake.Files().SetShortName("C:\\Program Files", "PROGRA~1");
    platform::FileSystem& files = fake.Platform().files;
    const std::uint64_t start = fake.Faults().Calls();
    EXPECT_EQ(FolderKey(files, "C:\\Lib\\Orvik\\Units\\A.dcu"), "C:\\LIB\\ORVIK\\UNITS\\A.DCU");
    EXPECT_EQ(fake.Faults().Calls(), start);  // a path of long names costs nothing
    EXPECT_EQ(FolderKey(files, "C:\\PROGRA~1\\Orvik\\A.dcu"), "C:\\PROGRAM FILES\\ORVIK\\A.DCU");
    EXPECT_GT(fake.Faults().Calls(), start);
    // A failing query keeps the text as it is: never a wrong folder.
    fake.Faults().FailWhen([](const std::string& op, const std::string&) { return op == "GetLongPathName"; });
    EXPECT_EQ(FolderKey(files, "C:\\PROGRA~1\\Orvik"), "C:\\PROGRA~1\\ORVIK");
}

}  // namespace
}  // namespace orvik
