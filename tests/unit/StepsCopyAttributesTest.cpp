// Copies keep the source's attributes without read-only, whether or not the
// attributes are written again; a copy that has them already is not written.
#include <gtest/gtest.h>

#include "StepsTestWorld.h"
#include "common/DosTime.h"
#include "steps/FileCopy.h"

namespace orvik::steptest {
namespace {

TEST(StepsCopyAttributes, EveryCopyHasTheSourcesAttributesWithoutReadOnlyAndOnlyTheNeededWritesAreMade) {
    struct Case {
        std::uint32_t source;
        std::uint32_t expected;
        bool written;
    };
    using namespace platform;
    const Case cases[] = {
        {kAttrArchive, kAttrArchive, false},
        {kAttrArchive | kAttrHidden | kAttrSystem, kAttrArchive | kAttrHidden | kAttrSystem, false},
        {kAttrNormal, kAttrNormal, true},                      // the copy's archive mark goes
        {kAttrHidden, kAttrHidden, true},
        {kAttrReadOnly | kAttrArchive, kAttrArchive, true},
        {kAttrReadOnly, kAttrNormal, true},
        {kAttrArchive | 0x2000u, kAttrArchive | 0x2000u, true},  // not content indexed
    };
    for (const Case& c : cases) {
        StepsWorld world;
        world.fake.Files().AddFile("D:\\Dist\\Units\\A.dcu", "a", c.source, PackDosTime({2024, 3, 5, 14, 37, 22}));
        world.fake.Files().AddFolder("C:\\Lib");
        int writes = 0;
        world.fake.Faults().FailWhen([&writes](const std::string& op, const std::string&) {
            if (op == "SetFileAttributes") ++writes;
            return false;
        });
        ASSERT_TRUE(CopyFiles(*world.session, "D:\\Dist\\Units", "C:\\Lib")) << c.source;
        EXPECT_EQ(world.fake.Files().Attributes("C:\\Lib\\A.dcu"), c.expected) << c.source;
        EXPECT_EQ(writes > 0, c.written) << c.source;
    }
}

}  // namespace
}  // namespace orvik::steptest
