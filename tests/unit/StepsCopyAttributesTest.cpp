// Copies keep the source's attributes without read-only, given in the copy's
// own pass: no copy is opened again to set them.
#include <gtest/gtest.h>

#include "StepsTestWorld.h"
#include "common/DosTime.h"
#include "steps/FileCopy.h"

namespace orvik::steptest {
namespace {

TEST(StepsCopyAttributes, EveryCopyHasTheSourcesAttributesWithoutReadOnlyAndNoSecondWrite) {
    struct Case {
        std::uint32_t source;
        std::uint32_t expected;
    };
    using namespace platform;
    const Case cases[] = {
        {kAttrArchive, kAttrArchive},
        {kAttrArchive | kAttrHidden | kAttrSystem, kAttrArchive | kAttrHidden | kAttrSystem},
        {kAttrNormal, kAttrNormal},  // the copy's archive mark goes
        {kAttrHidden, kAttrHidden},
        {kAttrReadOnly | kAttrArchive, kAttrArchive},
        {kAttrReadOnly, kAttrNormal},
        {kAttrArchive | 0x2000u, kAttrArchive | 0x2000u},  // not content indexed
    };
    for (const Case& c : cases) {
        StepsWorld world;
        world.fake.Files().AddFile("D:\\Dist\\Units\\A.dcu", "a", c.source, PackDosTime({2024, 3, 5, 14, 37, 22}));
        world.fake.Files().AddFolder("C:\\Lib");
        int writes = 0;
        world.fake.Faults().FailWhen([&writes](const std::string& op, const std::string&) {
            if (op == "SetFileAttributes" || op == "OpenForUpdate") ++writes;
            return false;
        });
        ASSERT_TRUE(CopyFiles(*world.session, "D:\\Dist\\Units", "C:\\Lib")) << c.source;
        EXPECT_EQ(world.fake.Files().Attributes("C:\\Lib\\A.dcu"), c.expected) << c.source;
        EXPECT_EQ(writes, 0) << c.source;
    }
}

}  // namespace
}  // namespace orvik::steptest
