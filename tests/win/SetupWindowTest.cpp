// The real Setup.exe under Wine, driven through its windows: the licence
// dialog (rich text and plain text, agreed and declined), the main window
// (layout, ticks and typed folders, Install, the finish page, Close), remove
// mode answered Yes, and the unattended mode. The distribution is the sample
// one of the end-to-end fixtures, laid out in a scratch folder whose name has
// a blank; the simulated Delphi XE7 is seeded into the prefix's registry for
// the test and deleted afterwards.
#include <gtest/gtest.h>

#include "app/ControlIds.h"
#include "common/Text.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Text.h"
#include "win/DialogDriver.h"
#include "win/Sandbox.h"
#include "win/SetupDriver.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;
namespace ids = app::ids;

// The text of a tree view's selected item in another process: the item is read
// through a buffer allocated in that process.
std::string SelectedTreeText(HWND tree) {
    const auto item = static_cast<LPARAM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (item == 0) return {};
    DWORD processId = 0;
    ::GetWindowThreadProcessId(tree, &processId);
    pw::UniqueKernelHandle process(
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (!process) return {};
    struct Remote {
        TVITEMW item;
        wchar_t text[MAX_PATH];
    };
    void* remote = ::VirtualAllocEx(process.Get(), nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE);
    if (remote == nullptr) return {};
    Remote local{};
    local.item.mask = TVIF_TEXT;
    local.item.hItem = reinterpret_cast<HTREEITEM>(item);
    local.item.pszText = reinterpret_cast<Remote*>(remote)->text;
    local.item.cchTextMax = MAX_PATH;
    std::string text;
    if (::WriteProcessMemory(process.Get(), remote, &local, sizeof local, nullptr) &&
        ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
        ::ReadProcessMemory(process.Get(), remote, &local, sizeof local, nullptr)) {
        local.text[MAX_PATH - 1] = L'\0';
        text = pw::WideToAnsi(local.text);
    }
    ::VirtualFreeEx(process.Get(), remote, 0, MEM_RELEASE);
    return text;
}

// BFFM_SETSELECTIONW for a folder dialog of another process (the path is passed in its memory).
void SelectFolderIn(HWND dialog, const std::string& folder) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(dialog, &processId);
    pw::UniqueKernelHandle process(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId));
    if (!process) return;
    const std::wstring path = pw::AnsiToWide(folder);
    const size_t bytes = (path.size() + 1) * sizeof(wchar_t);
    void* remote = ::VirtualAllocEx(process.Get(), nullptr, bytes, MEM_COMMIT, PAGE_READWRITE);
    if (remote == nullptr) return;
    if (::WriteProcessMemory(process.Get(), remote, path.c_str(), bytes, nullptr)) {
        ::SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote));
    }
    ::VirtualFreeEx(process.Get(), remote, 0, MEM_RELEASE);
}

int Scaled(int designPixels) {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return ::MulDiv(designPixels, dpi, 120);
}

class SetupWindowTest : public SetupFixture {};

TEST_F(SetupWindowTest, RichTextLicenceAgreedThenTickTypeInstallAndClose) {
    FixtureLicence();
    SetupProcess setup(SetupExe(), "", dist_);
    ASSERT_TRUE(setup.Started());

    // The licence dialog: its caption, the main window's size, the agreement shown formatted.
    HWND licence = setup.WaitForWindow(kLicenceCaption, "#32770");
    ASSERT_NE(licence, nullptr);
    EXPECT_TRUE(setup.WaitForWindow(kMainCaption, nullptr, 0) == nullptr) << "main window shown before the licence";
    EXPECT_EQ(::GetWindowLongW(licence, GWL_STYLE) & WS_CAPTION, WS_CAPTION) << "a caption to move it by";
    RECT frame{};
    ::GetWindowRect(licence, &frame);
    RECT licenceClient{};
    ::GetClientRect(licence, &licenceClient);
    const std::string agreement = TextOf(::GetDlgItem(licence, 100));
    EXPECT_NE(agreement.find("Orvik Licence Agreement"), std::string::npos) << agreement;
    EXPECT_EQ(agreement.find("\\rtf"), std::string::npos) << "rich text shown as source: " << agreement;
    EXPECT_EQ(agreement.find("\\par"), std::string::npos) << agreement;
    HWND agree = ::GetDlgItem(licence, IDOK);
    HWND decline = ::GetDlgItem(licence, IDCANCEL);
    EXPECT_EQ(TextOf(agree), "I &Agree");
    EXPECT_EQ(TextOf(decline), "I &Don't Agree");
    EXPECT_EQ(::GetWindowLongW(agree, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    const RECT agreeBox = ChildRect(agree);
    const RECT declineBox = ChildRect(decline);
    // Inside the 4-pixel frame, on the bottom panel of height 41: 8,6 89x29 and 104,6 121x29.
    EXPECT_NEAR(agreeBox.left, Scaled(4) + Scaled(8), 1);
    EXPECT_NEAR(agreeBox.right - agreeBox.left, Scaled(89), 1);
    EXPECT_NEAR(agreeBox.bottom - agreeBox.top, Scaled(29), 1);
    EXPECT_NEAR(declineBox.left, Scaled(4) + Scaled(104), 1);
    EXPECT_NEAR(declineBox.right - declineBox.left, Scaled(121), 1);
    EXPECT_NEAR(agreeBox.top, licenceClient.bottom - Scaled(4) - Scaled(41) + Scaled(6), 1);
    const LONG viewerStyle = ::GetWindowLongW(::GetDlgItem(licence, 100), GWL_STYLE);
    EXPECT_NE(viewerStyle & ES_READONLY, 0);
    EXPECT_EQ(viewerStyle & (WS_VSCROLL | WS_HSCROLL), WS_VSCROLL) << "lines wrap: nothing to scroll sideways";
    EXPECT_NEAR(declineBox.top, agreeBox.top, 1);
    EXPECT_NEAR(declineBox.bottom - declineBox.top, Scaled(29), 1);
    // Centred on the work area.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR(frame.left - work.left, (work.right - work.left - (frame.right - frame.left)) / 2, 1);
    EXPECT_NEAR(frame.top - work.top, (work.bottom - work.top - (frame.bottom - frame.top)) / 2, 1);

    Click(agree);
    HWND window = setup.WaitForWindow(kMainCaption);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(::IsWindow(licence) && ::IsWindowVisible(licence));
    RECT mainFrame{};
    ::GetWindowRect(window, &mainFrame);
    EXPECT_EQ(frame.right - frame.left, mainFrame.right - mainFrame.left) << "the licence as large as the window";
    EXPECT_EQ(frame.bottom - frame.top, mainFrame.bottom - mainFrame.top);

    // The main page as start-up left it.
    RECT client{};
    ::GetClientRect(window, &client);
    EXPECT_EQ(client.right, Scaled(572));
    EXPECT_EQ(client.bottom, Scaled(503));
    EXPECT_EQ(TextOf(::GetDlgItem(window, ids::kStatusBar)), "Delphi XE7");
    EXPECT_EQ(TextOf(::GetDlgItem(window, ids::GroupCheck(0))), "Packages");
    EXPECT_EQ(TextOf(::GetDlgItem(window, ids::GroupCheck(1))), "Unit && Libraries (dcu, obj, dfm)");
    EXPECT_EQ(TextOf(::GetDlgItem(window, ids::GroupCheck(6))), "Documentation (PDF)");
    EXPECT_EQ(TextOf(::GetDlgItem(window, ids::GroupBrowse(0))), "...");
    HWND palette = ::GetDlgItem(window, ids::kPaletteEdit);
    EXPECT_EQ(TextOf(palette), "Data Access");  // a BDS IDE
    EXPECT_FALSE(::IsWindowEnabled(palette));
    for (int group = 0; group < ids::kGroupCount; ++group) {
        SCOPED_TRACE(kGroupFolders[group]);
        const bool ships = group != 5;  // Help holds only ".svn"
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(window, ids::GroupCheck(group))) != FALSE, ships);
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(window, ids::GroupEdit(group))) != FALSE, ships);
        EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(window, ids::GroupBrowse(group))) != FALSE, ships);
        EXPECT_TRUE(IsChecked(::GetDlgItem(window, ids::GroupCheck(group))));
        // Check box 280 wide, combo box 389 wide 17 below it, a 20 x 20 "..." right of the combo box.
        const RECT check = ChildRect(::GetDlgItem(window, ids::GroupCheck(group)));
        const RECT combo = ChildRect(::GetDlgItem(window, ids::GroupEdit(group)));
        const RECT browse = ChildRect(::GetDlgItem(window, ids::GroupBrowse(group)));
        EXPECT_NEAR(check.right - check.left, Scaled(280), 1);
        EXPECT_NEAR(combo.right - combo.left, Scaled(389), 1);
        EXPECT_NEAR(combo.top - check.top, Scaled(17), 1);
        EXPECT_NEAR(browse.right - browse.left, Scaled(20), 1);
        EXPECT_NEAR(browse.bottom - browse.top, Scaled(20), 1);
        EXPECT_GT(browse.left, combo.right - 1);
        if (group > 0) {
            const RECT above = ChildRect(::GetDlgItem(window, ids::GroupCheck(group - 1)));
            EXPECT_NEAR(check.top - above.top, Scaled(52), 1);
        }
    }
    HWND install = ::GetDlgItem(window, ids::kInstall);
    EXPECT_EQ(TextOf(install), "Install");
    EXPECT_EQ(::GetWindowLongW(install, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(TextOf(::GetDlgItem(window, ids::kCancel)), "Cancel");
    EXPECT_EQ(TextOf(::GetDlgItem(window, ids::kInfo)), "Info...");
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(window, ids::kClose)));

    const std::string finish = InstallThroughWindow(window);
    EXPECT_EQ(finish.rfind("Installing Orvik for Delphi XE7\r\n\r\n", 0), 0u) << finish;
    EXPECT_NE(finish.find("All files copied successfully"), std::string::npos) << finish;
    EXPECT_NE(finish.find("Orvik 3.2 is installed."), std::string::npos) << finish;
    EXPECT_NE(finish.find("You can uninstall the components via 'Programs and Features' in the Control Panel"),
              std::string::npos)
        << finish;
    EXPECT_EQ(TextOf(::GetDlgItem(window, ids::kStatusBar)), "Done");
    // The finish page replaced the main page; Close is its default button.
    EXPECT_FALSE(::IsWindowVisible(install));
    EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(window, ids::GroupEdit(0))));
    HWND close = ::GetDlgItem(window, ids::kClose);
    EXPECT_TRUE(::IsWindowVisible(close));
    EXPECT_EQ(::GetWindowLongW(close, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);

    // Copied where typed; the unticked demo projects and the empty help group nowhere.
    EXPECT_TRUE(Exists(TargetOf(0) + "\\OrvikD210.bpl"));
    EXPECT_TRUE(Exists(TargetOf(1) + "\\Orvik.Grid.dcu"));
    EXPECT_TRUE(Exists(TargetOf(1) + "\\Win64\\Orvik.Grid.dcu"));
    EXPECT_TRUE(Exists(TargetOf(3) + "\\Orvik.Grid.pas"));
    EXPECT_TRUE(Exists(TargetOf(6) + "\\ReadMe.txt"));
    EXPECT_FALSE(Exists(TargetOf(4)));
    EXPECT_FALSE(Exists(TargetOf(5)));
    // Programs and Features removes through the installation's own copy of this program, its path quoted.
    // The command names the log it removes.
    EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "UninstallString"),
              "\"" + UninstallerRoots().front() + "\\Orvik\\Install\\DelphiDelphi XE7\\Setup.exe\" /Remove " +
                  "/SECTION=\"Orvik\\Install\\DelphiDelphi XE7\"");
    // What the user typed is remembered as typed.
    EXPECT_EQ(ReadValue(HKEY_CURRENT_USER, kChoicesKey, "SetupUnitPath"), TargetOf(1));

    // Enter presses the finish page's default button.
    PressKey(window, VK_RETURN);
    EXPECT_EQ(setup.WaitForExit(), kFixtureInstallExitCode);
}

TEST_F(SetupWindowTest, RemoveAnsweredYesRemovesFromAnOffScreenWindowWithoutLicence) {
    FixtureLicence();
    {
        SetupProcess setup(SetupExe(), "", dist_);
        HWND window = AgreeAndGetWindow(setup);
        ASSERT_NE(window, nullptr);
        InstallThroughWindow(window);
        Click(::GetDlgItem(window, ids::kClose));
        ASSERT_EQ(setup.WaitForExit(), kFixtureInstallExitCode);
    }
    ASSERT_TRUE(Exists(TargetOf(1) + "\\Orvik.Grid.dcu"));
    ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));

    SetupProcess remove(SetupExe(), "/Remove", dist_);
    HWND question = remove.WaitForWindow("Confirm", "#32770");
    ASSERT_NE(question, nullptr) << "no removal question";
    // No licence in remove mode; the window waits out of sight beyond the screen's right edge.
    EXPECT_EQ(remove.WaitForWindow(kLicenceCaption, nullptr, 0), nullptr);
    HWND window = remove.WaitForWindow(kMainCaption, nullptr, 5000);
    if (window != nullptr) {
        RECT frame{};
        ::GetWindowRect(window, &frame);
        EXPECT_EQ(frame.left, ::GetSystemMetrics(SM_CXSCREEN) + 10);
        RECT designed{0, 0, Scaled(572), Scaled(503)};
        ::AdjustWindowRectEx(&designed, static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE)));
        EXPECT_EQ(frame.right - frame.left, designed.right - designed.left);
    } else {
        ADD_FAILURE() << "no off-screen window during the question";
    }
    Answer(question, IDYES);
    HWND done = remove.WaitForWindow("Info", "#32770", 60000);
    ASSERT_NE(done, nullptr) << "no closing message";
    Answer(done, IDOK);
    EXPECT_EQ(remove.WaitForExit(), 0);

    EXPECT_FALSE(Exists(TargetOf(1) + "\\Orvik.Grid.dcu"));
    EXPECT_FALSE(Exists(TargetOf(0) + "\\OrvikD210.bpl"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

struct DeclineCase {
    const char* name;
    const char* file;
    bool richText;
    bool byEscape;  // Esc instead of "I Don't Agree"
};

class SetupLicenceDeclineTest : public SetupWindowTest, public ::testing::WithParamInterface<DeclineCase> {};

TEST_P(SetupLicenceDeclineTest, DecliningEndsWithExitCode3AndNothingInstalled) {
    const DeclineCase& c = GetParam();
    // The plain text has rich-text-like braces that must show as they are.
    const std::string text = "{\\b Orvik} plain licence\r\nSecond line: nothing is bold here.\r\n";
    if (c.richText)
        FixtureLicence();
    else
        Licence(c.file, text);

    SetupProcess setup(SetupExe(), "", dist_);
    HWND licence = setup.WaitForWindow(kLicenceCaption, "#32770");
    ASSERT_NE(licence, nullptr);
    const std::string shown = TextOf(::GetDlgItem(licence, 100));
    if (c.richText) {
        EXPECT_NE(shown.find("Orvik Licence Agreement"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("{\\"), std::string::npos) << shown;
    } else {
        EXPECT_NE(shown.find("{\\b Orvik} plain licence"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Second line"), std::string::npos) << shown;
    }
    if (c.byEscape) {
        PressKey(licence, VK_ESCAPE);
    } else {
        Click(::GetDlgItem(licence, IDCANCEL));
    }
    EXPECT_EQ(setup.WaitForExit(), 3);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(Exists(TargetOf(1)));
}

INSTANTIATE_TEST_SUITE_P(Licences, SetupLicenceDeclineTest,
                         ::testing::Values(DeclineCase{"TextByButton", "license.txt", false, false},
                                           DeclineCase{"RichTextByEscape", "license.rtf", true, true}),
                         [](const ::testing::TestParamInfo<DeclineCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

struct NotepadSearch {
    std::vector<HWND> found;
};

BOOL CALLBACK FindNotepad(HWND window, LPARAM data) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    if (lstrcmpiA(name, "Notepad") == 0 && ::IsWindowVisible(window)) {
        reinterpret_cast<NotepadSearch*>(data)->found.push_back(window);
    }
    return TRUE;
}

TEST_F(SetupWindowTest, PlainTextLicenceAgreedThenInfoShowsTheReadMeAndEscCancels) {
    Licence("license.txt", "Orvik licence in plain text.\r\n");
    SetupProcess setup(SetupExe(), "", dist_);
    HWND licence = setup.WaitForWindow(kLicenceCaption, "#32770");
    ASSERT_NE(licence, nullptr);
    EXPECT_NE(TextOf(::GetDlgItem(licence, 100)).find("Orvik licence in plain text."), std::string::npos);
    Click(::GetDlgItem(licence, IDOK));
    HWND window = setup.WaitForWindow(kMainCaption);
    ASSERT_NE(window, nullptr);

    // "Info..." opens Setup.txt beside the program in Notepad.
    Click(::GetDlgItem(window, ids::kInfo));
    NotepadSearch notepads;
    EXPECT_TRUE(WaitUntil([&] {
        notepads.found.clear();
        ::EnumWindows(FindNotepad, reinterpret_cast<LPARAM>(&notepads));
        for (HWND notepad : notepads.found) {
            if (TextOf(notepad).find("Setup") != std::string::npos) return true;
        }
        return false;
    })) << "no Notepad with Setup.txt";
    for (HWND notepad : notepads.found) ::PostMessageW(notepad, WM_CLOSE, 0, 0);

    // Esc is the main page's cancel button: the program ends, nothing installed.
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == window || ::SetForegroundWindow(window); }));
    PressKey(window, VK_ESCAPE);
    EXPECT_EQ(setup.WaitForExit(), 3);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, std::string(kChoicesKey) + "\\Log"));
}

TEST_F(SetupWindowTest, BrowseButtonsPutTheChosenFolderIntoTheirOwnGroup) {
    SetupProcess setup(SetupExe(), "", dist_);  // no licence file: no licence step
    HWND window = setup.WaitForWindow(kMainCaption);
    ASSERT_NE(window, nullptr);
    std::vector<std::string> before;
    for (int group = 0; group < ids::kGroupCount; ++group)
        before.push_back(TextOf(::GetDlgItem(window, ids::GroupEdit(group))));

    // The third group's "..." (tag 3) opens the folder dialog at the folder typed into its box; OK
    // takes that folder, shown with the IDE's root macro because it lies inside the IDE's folder.
    const std::string typed = ide_ + "\\include";
    SetTextOf(::GetDlgItem(window, ids::GroupEdit(2)), typed);
    Click(::GetDlgItem(window, ids::GroupBrowse(2)));
    HWND browser = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (HWND candidate : setup.VisibleWindows()) {
            if (candidate != window && FindChild(candidate, "SysTreeView32") != nullptr) browser = candidate;
        }
        return browser != nullptr;
    })) << "no folder dialog";
    // Wine's dialog does not always stay on the start folder it was given (its tree fills in
    // later), so the folder is selected once more, the way the program selects it, before OK.
    HWND tree = FindChild(browser, "SysTreeView32");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        if (SelectedTreeText(tree) == "include") return true;
        SelectFolderIn(browser, typed);
        return false;
    })) << SelectedTreeText(tree);
    Answer(browser, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return TextOf(::GetDlgItem(window, ids::GroupEdit(2))) != typed; }));
    EXPECT_EQ(TextOf(::GetDlgItem(window, ids::GroupEdit(2))), "$(BDS)\\include");
    before[2] = "$(BDS)\\include";
    for (int group = 0; group < ids::kGroupCount; ++group) {
        EXPECT_EQ(TextOf(::GetDlgItem(window, ids::GroupEdit(group))), before[static_cast<size_t>(group)]);
    }

    // Cancelling the dialog changes nothing.
    Click(::GetDlgItem(window, ids::GroupBrowse(6)));
    browser = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (HWND candidate : setup.VisibleWindows()) {
            if (candidate != window && FindChild(candidate, "SysTreeView32") != nullptr) browser = candidate;
        }
        return browser != nullptr;
    }));
    Answer(browser, IDCANCEL);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(browser) || !::IsWindowVisible(browser); }));
    EXPECT_EQ(TextOf(::GetDlgItem(window, ids::GroupEdit(6))), before[6]);

    Click(::GetDlgItem(window, ids::kCancel));
    EXPECT_EQ(setup.WaitForExit(), 3);
}

TEST_F(SetupWindowTest, SilentInstallAndRemoveShowNoWindowAndLogTheRun) {
    FixtureLicence();  // never shown unattended
    // Remembered folders in the scratch folder, as an earlier run in the window would leave them.
    RememberChoices(TargetOf(1), true);
    const std::string log = scratch_.Path() + "\\install log.txt";
    SetupProcess setup(SetupExe(), "/SILENT /LOG=\"" + log + "\"", dist_);
    ASSERT_TRUE(setup.Started());
    bool windowSeen = false;
    EXPECT_TRUE(WaitUntil(
        [&] {
            windowSeen = windowSeen || !setup.VisibleWindows().empty();
            return !setup.Running();
        },
        120000));
    EXPECT_FALSE(windowSeen);
    EXPECT_EQ(setup.WaitForExit(), kFixtureInstallExitCode);
    const std::string written = ReadText(log);
    EXPECT_NE(written.find("status: Done"), std::string::npos) << written;
    EXPECT_NE(written.find("finish: All files copied successfully"), std::string::npos) << written;
    EXPECT_EQ(written.find("License"), std::string::npos) << written;
    EXPECT_TRUE(Exists(TargetOf(1) + "\\Orvik.Grid.dcu"));
    EXPECT_TRUE(Exists(TargetOf(4) + "\\GridDemo\\GridDemo.dpr"));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
    // The log names the IDE it installed into, and the HELP line that failed (exit code 8).
    EXPECT_NE(written.find("ide: Delphi XE7, registry key SOFTWARE\\Embarcadero\\BDS\\15.0, root folder " +
                           AddBackslash(ide_)),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("finish: Failed to register helpfile Orvik.hlp !!"), std::string::npos) << written;
    // What deployment tools read from the entry, on the real registry.
    const std::string kept = UninstallerRoots().front() + "\\Orvik\\Install\\DelphiDelphi XE7\\Setup.exe";
    const std::pair<const char*, std::string> values[] = {
        {"DisplayName", "Orvik for Delphi XE7"},
        {"DisplayVersion", "3.2"},
        {"Publisher", "Marrowind"},
        {"DisplayIcon", kept},
        {"QuietUninstallString", "\"" + kept + "\" /Remove /SECTION=\"Orvik\\Install\\DelphiDelphi XE7\" /SILENT"},
    };
    for (const auto& [name, value] : values)
        EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, name), value) << name;
    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, kUninstallKey, "InstallLocation").empty());
    pw::UniqueHKey entry;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | KEY_WOW64_32KEY, entry.Receive()),
              ERROR_SUCCESS);
    for (const auto& [name, atLeast] :
         {std::pair<const char*, DWORD>{"EstimatedSize", 1}, {"NoModify", 1}, {"NoRepair", 1}}) {
        DWORD type = 0, data = 0, size = sizeof data;
        ASSERT_EQ(::RegQueryValueExA(entry.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size),
                  ERROR_SUCCESS)
            << name;
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << name;
        EXPECT_GE(data, atLeast) << name;
    }

    SetupProcess remove(SetupExe(), "/REMOVE /SILENT", dist_);
    EXPECT_EQ(remove.WaitForExit(), 0);
    EXPECT_FALSE(Exists(TargetOf(1) + "\\Orvik.Grid.dcu"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
}

}  // namespace
}  // namespace orvik::wintest
