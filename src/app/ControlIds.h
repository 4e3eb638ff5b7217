// Control identifiers of the setup window (GetDlgItem of the main window).
// Tests drive the window through them, so they are fixed.
#pragma once

#include "steps/TargetGroups.h"

namespace orvik::app::ids {

constexpr int kInstall = 1;  // IDOK: the default button of the main page (Enter)
constexpr int kCancel = 2;   // IDCANCEL: Esc on the main page
constexpr int kInfo = 1003;
constexpr int kClose = 1004;  // the finish page's default button
constexpr int kPaletteLabel = 1010;
constexpr int kPaletteEdit = 1011;
constexpr int kProfileLabel = 1012;  // the IDE's -r profiles, shown only when it has any
constexpr int kProfileBox = 1013;
constexpr int kStatusBar = 1020;
constexpr int kProgressBar = 1021;  // under the target groups while files are copied or removed
constexpr int kFinishLabel = 1030;
// A distribution for several IDEs: the list of its IDEs above the groups, a
// check box per IDE (ticked: install into it); the selected one's groups are shown.
constexpr int kIdeList = 1040;

// The target groups in screen order (kTargetGroups), group = tag - 1.
constexpr int kGroupCheck = 1100;   // + group
constexpr int kGroupEdit = 1200;    // + group
constexpr int kGroupBrowse = 1300;  // + group
constexpr int kGroupCount = static_cast<int>(kTargetGroupCount);

constexpr int GroupCheck(int group) { return kGroupCheck + group; }
constexpr int GroupEdit(int group) { return kGroupEdit + group; }
constexpr int GroupBrowse(int group) { return kGroupBrowse + group; }

// The window class of the main window.
constexpr const wchar_t* kMainWindowClass = L"OrvikSetupWindow";

}  // namespace orvik::app::ids
