// The next version of the form tests' distribution, as a library's upgrade
// brings it: the design package renamed, so that nothing the previous version
// registered is registered again by it; and, with its files changed, one unit
// more, one less and one rewritten.
#pragma once

#include "SetupFormWorld.h"

namespace orvik::formtest {

inline void RenamePackage(SetupFormWorld& world) {
    testing::FakeFileTree& files = world.fake.Files();
    std::string ini = files.Content("C:\\Dist\\Setup.ini").value_or("");
    const std::string old = "PACKAGE=OrvikD.bpl";
    ini.replace(ini.find(old), old.size(), "PACKAGE=OrvikDesign.bpl");
    files.AddFile("C:\\Dist\\Setup.ini", ini);
    files.Remove("C:\\Dist\\Package\\OrvikD.bpl");
    files.AddFile("C:\\Dist\\Package\\OrvikDesign.bpl", "bpl");
}

inline void NextVersion(SetupFormWorld& world) {
    RenamePackage(world);
    testing::FakeFileTree& files = world.fake.Files();
    files.Remove("C:\\Dist\\Units\\Sub\\B.dcu");
    files.AddFile("C:\\Dist\\Units\\C.dcu", "c");
    files.AddFile("C:\\Dist\\Units\\A.dcu", "a 2");
}

}  // namespace orvik::formtest
