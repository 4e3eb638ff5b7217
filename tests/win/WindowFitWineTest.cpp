// The real Setup.exe under Wine, looked at as a user sees it: at every dpi
// the licence dialog and the window lie inside the screen's work area with
// every button on it (a large dpi on a small screen draws the design
// smaller), the licence dialog no larger than the window; and a finish report
// longer than the page scrolls to its last paragraph instead of being cut off.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <array>

#include "app/ControlIds.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace ids = app::ids;

// The screen's dpi for the programs started while it lives (Wine reads it at
// each process's start); the one before afterwards.
class ScopedDpi {
public:
    explicit ScopedDpi(DWORD dpi) {
        for (const auto& [root, path] : Places()) {
            saved_.push_back(Read(root, path));
            Write(root, path, dpi);
        }
    }
    ~ScopedDpi() {
        for (size_t i = 0; i < saved_.size(); ++i) {
            const auto& [root, path] = Places()[i];
            if (saved_[i] != 0)
                Write(root, path, saved_[i]);
            else
                ::RegDeleteKeyValueA(root, path, "LogPixels");
        }
    }
    ScopedDpi(const ScopedDpi&) = delete;
    ScopedDpi& operator=(const ScopedDpi&) = delete;

private:
    static const std::array<std::pair<HKEY, const char*>, 2>& Places() {
        static const std::array<std::pair<HKEY, const char*>, 2> places{
            {{HKEY_CURRENT_USER, "Control Panel\\Desktop"}, {HKEY_CURRENT_CONFIG, "Software\\Fonts"}}};
        return places;
    }
    static DWORD Read(HKEY root, const char* path) {
        DWORD value = 0, size = sizeof value;
        return ::RegGetValueA(root, path, "LogPixels", RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS
                   ? value
                   : 0;
    }
    static void Write(HKEY root, const char* path, DWORD value) {
        ::RegSetKeyValueA(root, path, "LogPixels", REG_DWORD, &value, sizeof value);
    }
    std::vector<DWORD> saved_;
};

RECT WorkArea() {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

RECT ScreenRect(HWND window) {
    RECT box{};
    ::GetWindowRect(window, &box);
    return box;
}

void ExpectInside(const RECT& inner, const RECT& outer, const char* what) {
    EXPECT_TRUE(inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                inner.bottom <= outer.bottom)
        << what << " at " << inner.left << "," << inner.top << "-" << inner.right << "," << inner.bottom << " outside "
        << outer.left << "," << outer.top << "-" << outer.right << "," << outer.bottom;
}

class WindowFit : public SetupFixture, public ::testing::WithParamInterface<int> {};

TEST_P(WindowFit, TheLicenceAndTheWindowLieInsideTheWorkAreaWithEveryButton) {
    const ScopedDpi dpi(static_cast<DWORD>(GetParam()));
    FixtureLicence();
    SetupProcess setup(SetupExe(), "", dist_);
    ASSERT_TRUE(setup.Started());
    const RECT work = WorkArea();

    HWND licence = setup.WaitForWindow(kLicenceCaption, "#32770");
    ASSERT_NE(licence, nullptr);
    const RECT licenceFrame = ScreenRect(licence);
    ExpectInside(licenceFrame, work, "the licence dialog");
    for (int button : {IDOK, IDCANCEL})
        ExpectInside(ScreenRect(::GetDlgItem(licence, button)), licenceFrame, "a button");
    ExpectInside(ScreenRect(::GetDlgItem(licence, 100)), licenceFrame, "the agreement");

    Click(::GetDlgItem(licence, IDOK));
    HWND window = setup.WaitForWindow(kMainCaption);
    ASSERT_NE(window, nullptr);
    const RECT frame = ScreenRect(window);
    ExpectInside(frame, work, "the window");
    EXPECT_LE(licenceFrame.right - licenceFrame.left, frame.right - frame.left);
    EXPECT_LE(licenceFrame.bottom - licenceFrame.top, frame.bottom - frame.top);
    RECT client{};
    ::GetClientRect(window, &client);
    // The screen's dpi took effect: the design at that dpi where it fits, smaller where not.
    const int designWidth = ::MulDiv(572, GetParam(), 120);
    if (designWidth + (frame.right - frame.left - client.right) <= work.right - work.left)
        EXPECT_EQ(client.right, designWidth);
    else
        EXPECT_LT(client.right, designWidth);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (int id : {ids::kInstall, ids::kCancel, ids::kInfo, ids::kStatusBar, ids::GroupBrowse(ids::kGroupCount - 1)})
        ExpectInside(ScreenRect(::GetDlgItem(window, id)), client, "a control of the main page");

    Click(::GetDlgItem(window, ids::kCancel));
    EXPECT_EQ(setup.WaitForExit(), 3);
}

INSTANTIATE_TEST_SUITE_P(Dpis, WindowFit, ::testing::Values(96, 144, 288),
                         [](const auto& test) { return std::to_string(test.param) + "dpi"; });

class FinishPage : public SetupFixture {};

TEST_F(FinishPage, AReportLongerThanThePageScrollsToItsLastParagraph) {
    // A configured message of some forty lines, and the notes after it.
    std::string longMessage = "Message2=";
    for (int sentence = 1; sentence <= 40; ++sentence)
        longMessage += "Sentence " + std::to_string(sentence) + " of a long closing message. ";
    std::string ini = ReadText(dist_ + "\\Setup.ini");
    const size_t empty = ini.find("Message2=\r\n");
    ASSERT_NE(empty, std::string::npos);
    ini.replace(empty, 9, longMessage);
    ASSERT_TRUE(WriteBytes(dist_ + "\\Setup.ini", ini));
    FixtureLicence();
    SetupProcess setup(SetupExe(), "", dist_);
    HWND window = AgreeAndGetWindow(setup);
    ASSERT_NE(window, nullptr);
    const std::string finish = InstallThroughWindow(window);
    EXPECT_NE(finish.find("Sentence 40 of a long closing message."), std::string::npos) << finish;
    EXPECT_NE(finish.find("You can uninstall the components via"), std::string::npos) << finish;

    HWND report = ::GetDlgItem(window, ids::kFinishLabel);
    EXPECT_NE(::GetWindowLongW(report, GWL_STYLE) & WS_VSCROLL, 0) << "no scroll bar for a report longer than the page";
    const auto lines = static_cast<int>(::SendMessageW(report, EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(::SendMessageW(report, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "read from its first paragraph";
    ::SendMessageW(report, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_GT(::SendMessageW(report, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // The last line's first character lies inside the page once scrolled down.
    const auto lastLine = ::SendMessageW(report, EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
    const auto position = static_cast<DWORD>(::SendMessageW(report, EM_POSFROMCHAR, static_cast<WPARAM>(lastLine), 0));
    RECT client{};
    ::GetClientRect(report, &client);
    const int y = static_cast<short>(HIWORD(position));
    EXPECT_GE(y, 0);
    EXPECT_LT(y, client.bottom);
    // Nothing to scroll sideways: the lines wrap.
    EXPECT_EQ(::GetWindowLongW(report, GWL_STYLE) & WS_HSCROLL, 0);
    PressKey(window, VK_RETURN);
    EXPECT_EQ(setup.WaitForExit(), kFixtureInstallExitCode);
}

TEST_F(FinishPage, AShortReportHasNoScrollBar) {
    FixtureLicence();
    SetupProcess setup(SetupExe(), "", dist_);
    HWND window = AgreeAndGetWindow(setup);
    ASSERT_NE(window, nullptr);
    InstallThroughWindow(window);
    EXPECT_EQ(::GetWindowLongW(::GetDlgItem(window, ids::kFinishLabel), GWL_STYLE) & WS_VSCROLL, 0);
    PressKey(window, VK_RETURN);
    EXPECT_EQ(setup.WaitForExit(), kFixtureInstallExitCode);
}

}  // namespace
}  // namespace orvik::wintest
