// The real Setup.exe's window with an IDE that has a -r profile: the profile box
// shows BDS and the profile, and picking the profile brings that profile's
// remembered choices into the folder boxes. Without profiles the box is hidden.
#include <gtest/gtest.h>

#include "app/ControlIds.h"
#include "win/DialogDriver.h"
#include "win/Sandbox.h"
#include "win/SetupDriver.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace ids = app::ids;

const char* const kLabKey = "Software\\Embarcadero\\Lab\\15.0";
const char* const kLabChoices = "Software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7 (profile Lab)";

class ProfileWindowTest : public SetupFixture {
protected:
    void TearDown() override {
        DeleteTree(HKEY_CURRENT_USER, kLabKey);
        DeleteTree(HKEY_CURRENT_USER, kLabChoices);
        SetupFixture::TearDown();
    }
};

TEST_F(ProfileWindowTest, PickingAProfileShowsItsOwnChoices) {
    {
        SetupProcess setup(SetupExe(), "", dist_);
        HWND window = setup.WaitForWindow(kMainCaption);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(window, ids::kProfileBox)));
        Click(::GetDlgItem(window, ids::kCancel));
        EXPECT_EQ(setup.WaitForExit(), 3);
    }
    SetValue(HKEY_CURRENT_USER, std::string(kLabKey) + "\\Known Packages", "$(BDS)\\bin\\dclstd210.bpl", "Standard");
    SetValue(HKEY_CURRENT_USER, kLabChoices, "SetupUnitPath", "C:\\Lab Units");

    SetupProcess setup(SetupExe(), "", dist_);
    HWND window = setup.WaitForWindow(kMainCaption);
    ASSERT_NE(window, nullptr);
    HWND box = ::GetDlgItem(window, ids::kProfileBox);
    ASSERT_TRUE(::IsWindowVisible(box));
    ASSERT_EQ(::SendMessageW(box, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(TextOf(box), "BDS");
    HWND units = ::GetDlgItem(window, ids::GroupEdit(1));
    EXPECT_NE(TextOf(units), "C:\\Lab Units");

    ::SendMessageW(box, CB_SETCURSEL, 1, 0);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(ids::kProfileBox, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
    EXPECT_TRUE(WaitUntil([&] { return TextOf(units) == "C:\\Lab Units"; })) << TextOf(units);
    EXPECT_EQ(TextOf(box), "Lab");
    Click(::GetDlgItem(window, ids::kCancel));
    EXPECT_EQ(setup.WaitForExit(), 3);
}

}  // namespace
}  // namespace orvik::wintest
