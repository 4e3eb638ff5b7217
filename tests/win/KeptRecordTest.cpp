// The real Setup.exe under Wine: a removal that cannot delete an installed
// file (held open without sharing, as an IDE or a virus scanner holds one)
// keeps what it could not undo recorded, with the Programs and Features entry,
// and ends with a failure; the next removal, once the file is free, finishes
// and gives the IDE back as it was before the installation.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include "platform/win32/Handles.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

class KeptRecord : public SeededIdeFixture {};

TEST_F(KeptRecord, ARemovalKeepsWhatItCouldNotUndoAndTheNextOneFinishes) {
    RememberChoices(TargetOf(1), false);
    const IdeState before = Capture();
    ASSERT_EQ(Run("/SILENT"), kFixtureInstallExitCode);
    const std::string held = TargetOf(1) + "\\Orvik.Grid.dcu";
    ASSERT_TRUE(Exists(held));
    {
        pw::UniqueFile lock(
            ::CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(lock);
        EXPECT_EQ(Run("/REMOVE /SILENT"), 4) << "the removal is not complete";
        EXPECT_TRUE(Exists(held));
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) << "the way to finish it stays";
    }
    ASSERT_EQ(Run("/REMOVE /SILENT"), 0);
    EXPECT_FALSE(Exists(held));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    ExpectIdeAsBefore(before, Capture(), "removed in two runs", TargetOf(1));
}

}  // namespace
}  // namespace orvik::wintest
