#include "app/SetupWindow.h"

#include <algorithm>
#include <exception>

#include "SetupResources.h"
#include "app/ControlIds.h"
#include "app/FormFont.h"
#include "platform/win32/Win32Text.h"

namespace orvik::app {
namespace {

namespace pw = platform::win32;

constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED (Windows 8.1 and later)
// Dialog border: caption and close box, not resizable, no minimise box.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

// The design, in pixels at 120 dpi.
constexpr int kStatusHeight = 25;
constexpr int kLeftPanelWidth = 134;
constexpr int kLeftPanelBorder = 8;
constexpr int kBevelWidth = 2;  // the image panel's lowered inner bevel
constexpr int kPageLeft = kLeftPanelWidth;
constexpr int kPageWidth = SetupWindow::kDesignClientWidth - kPageLeft;
constexpr int kPageHeight = SetupWindow::kDesignClientHeight - kStatusHeight;
constexpr int kTopRowHeight = 48;
constexpr int kBottomRowHeight = 45;
constexpr int kGroupPitch = 52;
constexpr int kMargin = 12;  // left edge of the main page's controls
constexpr int kCheckWidth = 280;
constexpr int kCheckHeight = 17;
constexpr int kComboOffset = 17;  // from the check box's top to the combo box's top
constexpr int kComboWidth = 389;
constexpr int kBrowseGap = 4;
constexpr int kBrowseSize = 20;
constexpr int kButtonWidth = 89;
constexpr int kButtonHeight = 29;
constexpr int kButtonGap = 8;
constexpr int kFinishBorder = 5;
constexpr int kFontHeight = 13;
constexpr int kFinishFontHeight = 15;
constexpr int kDropDownHeight = 200;                                              // the combo boxes' open list
constexpr int kProgressTop = kTopRowHeight + ids::kGroupCount * kGroupPitch + 4;  // below the last group
constexpr int kProgressHeight = 18;
constexpr int kIdeRowHeight = 19;  // a row of the IDE list
constexpr int kIdeListTop = 8;
constexpr int kIdeListRowsShown = 4;  // more IDEs scroll

std::wstring Wide(const std::string& text) { return pw::AnsiToWide(text); }

std::string TextOf(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int copied = ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return pw::WideToAnsi(text);
}

void SetText(HWND window, const std::string& text) {
    if (window != nullptr && TextOf(window) != text) ::SetWindowTextW(window, Wide(text).c_str());
}

void Enable(HWND window, bool enabled) {
    if (window != nullptr && (::IsWindowEnabled(window) != FALSE) != enabled) ::EnableWindow(window, enabled);
}

// A button caption reads "&" as the mnemonic marker; "&&" shows one "&".
std::string ShownLiterally(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

HMENU IdOf(int id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

}  // namespace

SetupWindow::~SetupWindow() { ui_.SetOwner(nullptr); }

int SetupWindow::LayoutDpi(int dpi, const RECT& work, int extraHeight) {
    return FittingDpi({kDesignClientWidth, kDesignClientHeight + extraHeight}, kStyle, kExStyle, dpi, work);
}

SIZE SetupWindow::OuterSize(int dpi, const RECT& work, int extraHeight) {
    const DpiScale scale(LayoutDpi(dpi, work, extraHeight));
    return WindowSizeForClient({scale(kDesignClientWidth), scale(kDesignClientHeight + extraHeight)}, kStyle, kExStyle,
                               dpi);
}

bool SetupWindow::Create() {
    dpi_ = SystemDpi();
    const RECT screen = WorkAreaOf(nullptr);
    layoutDpi_ = LayoutDpi(dpi_, screen);
    const SIZE outer = OuterSize(dpi_, screen);
    if (!CreateTopLevel(ids::kMainWindowClass, L"", kStyle, kExStyle, outer.cx, outer.cy)) return false;
    // The design picture; the fit at the end of start-up scales it to the panel.
    sideImage_.Load(::GetModuleHandleW(nullptr), IDB_SIDE_IMAGE);
    CreateControls();
    ApplyDpi(WindowDpi(Handle()));  // the window may have landed on a screen with another dpi

    // Centred on the screen's work area, never beyond its top left corner.
    RECT frame{};
    ::GetWindowRect(Handle(), &frame);
    const RECT work = WorkAreaOf(Handle());
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    ::SetWindowPos(Handle(), nullptr, std::max(work.left, work.left + (work.right - work.left - width) / 2),
                   std::max(work.top, work.top + (work.bottom - work.top - height) / 2), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ui_.SetOwner(Handle());
    return true;
}

SetupFormHooks SetupWindow::Hooks() {
    SetupFormHooks hooks;
    hooks.Changed = [this] {
        Render();
        // The run is synchronous: paint now, or the status shows only at its end.
        if (statusBar_ != nullptr) ::UpdateWindow(statusBar_);
        ::UpdateWindow(Handle());
    };
    hooks.MoveOffScreen = [this] { MoveOffScreen(); };
    hooks.FitSideImage = [this] { FitSideImage(); };
    hooks.KeepAlive = [this] { KeepAlive(); };
    return hooks;
}

void SetupWindow::Show(int showCommand) {
    ::ShowWindow(Handle(), showCommand);
    // The keyboard starts at the first control of the tab order, as in any dialog.
    if (HWND first = ::GetNextDlgTabItem(Handle(), nullptr, FALSE)) {
        ::SetFocus(first);
        lastFocus_ = first;
    }
    ::UpdateWindow(Handle());
}

void SetupWindow::CreateControls() {
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    HWND parent = Handle();
    auto make = [&](DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, int id) {
        return ::CreateWindowExW(exStyle, className, text, WS_CHILD | style, 0, 0, 0, 0, parent, IdOf(id), instance,
                                 nullptr);
    };

    // One simple text, no size grip (the window is not resizable).
    statusBar_ =
        make(0, STATUSCLASSNAMEW, L"", WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, ids::kStatusBar);
    ::SendMessageW(statusBar_, SB_SIMPLE, TRUE, 0);
    progressBar_ = make(0, PROGRESS_CLASSW, L"", PBS_SMOOTH, ids::kProgressBar);
    ::SendMessageW(progressBar_, PBM_SETRANGE32, 0, TProgressBar::kMax);

    tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, instance,
                                 nullptr);

    // Main page. The IDE list only for a distribution for several IDEs (Attach).
    ideList_ = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                    WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS, ids::kIdeList);
    ::SendMessageW(ideList_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                   LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        column.cx = 100;  // widened by the layout
        ::SendMessageW(ideList_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    }
    paletteLabel_ = make(0, L"STATIC", L"Component palette page", SS_RIGHT | SS_NOPREFIX, ids::kPaletteLabel);
    paletteEdit_.handle =
        make(0, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, ids::kPaletteEdit);
    for (int group = 0; group < ids::kGroupCount; ++group) {
        GroupView& view = groups_[static_cast<size_t>(group)];
        view.check = make(0, L"BUTTON", L"", WS_TABSTOP | BS_AUTOCHECKBOX, ids::GroupCheck(group));
        ::SendMessageW(view.check, BM_SETCHECK, BST_CHECKED, 0);  // all ticked at design time
        view.edit.handle =
            make(0, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, ids::GroupEdit(group));
        view.browse = make(0, L"BUTTON", L"...", WS_TABSTOP | BS_PUSHBUTTON, ids::GroupBrowse(group));
        if (tooltip_ != nullptr) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = parent;
            tool.uId = reinterpret_cast<UINT_PTR>(view.browse);
            tool.lpszText = const_cast<wchar_t*>(L"Browse");
            ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    installButton_ = make(0, L"BUTTON", L"Install", WS_TABSTOP | BS_DEFPUSHBUTTON, ids::kInstall);
    cancelButton_ = make(0, L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, ids::kCancel);
    infoButton_ = make(0, L"BUTTON", L"Info...", WS_TABSTOP | BS_PUSHBUTTON, ids::kInfo);
    // Hidden until the IDE has profiles to offer.
    profileLabel_ = make(0, L"STATIC", L"IDE profile", SS_RIGHT | SS_NOPREFIX, ids::kProfileLabel);
    profileBox_.handle = make(0, L"COMBOBOX", L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, ids::kProfileBox);

    // Finish page: the report wraps words and scrolls when it is longer than
    // the page (a label would cut it off); read-only, it looks like a label.
    finishLabel_ = make(0, L"EDIT", L"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, ids::kFinishLabel);
    closeButton_ = make(0, L"BUTTON", L"Close", WS_TABSTOP | BS_PUSHBUTTON, ids::kClose);

    ShowPage(TSetupPage::Main);
}

void SetupWindow::ApplyDpi(int dpi) {
    dpi_ = dpi;
    const RECT work = WorkAreaOf(Handle());
    layoutDpi_ = LayoutDpi(dpi, work, extra_);
    const SIZE outer = OuterSize(dpi, work, extra_);
    ::SetWindowPos(Handle(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const DpiScale scale(layoutDpi_);
    font_ = CreateFormFont(scale, kFontHeight);
    finishFont_ = CreateFormFont(scale, kFinishFontHeight, true);
    auto setFont = [](HWND control, const pw::UniqueGdiObject& font) {
        if (control != nullptr) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    };
    for (HWND control : {statusBar_, tooltip_, ideList_, paletteLabel_, paletteEdit_.handle, installButton_,
                         cancelButton_, infoButton_, closeButton_, profileLabel_, profileBox_.handle}) {
        setFont(control, font_);
    }
    for (GroupView& view : groups_) {
        for (HWND control : {view.check, view.edit.handle, view.browse}) setFont(control, font_);
    }
    setFont(finishLabel_, finishFont_);
    Layout();
    // The finish text wraps anew at the new size: its scroll bar is asked again.
    finishLaidOut_ = false;
    if (form_ != nullptr) RenderFinishText(several_ ? several_->FinishText : form_->FinishText);
    if (fitted_) FitSideImage();
}

void SetupWindow::Layout() {
    const DpiScale scale(layoutDpi_);
    // Positions are scaled from the design's edges, so neighbouring controls never drift apart by rounding.
    auto place = [&](HWND control, int left, int top, int width, int height) {
        if (control == nullptr) return;
        const int x = scale(left);
        const int y = scale(top);
        ::MoveWindow(control, x, y, scale(left + width) - x, scale(top + height) - y, FALSE);
    };
    auto controlHeight = [](HWND control) {
        RECT box{};
        ::GetWindowRect(control, &box);
        return box.bottom - box.top;
    };

    const int pageHeight = PageHeight();
    place(statusBar_, 0, pageHeight, kDesignClientWidth, kStatusHeight);

    // Main page, below the IDE list when there is one.
    const int browseLeft = kPageLeft + kMargin + kComboWidth + kBrowseGap;
    const int contentRight = browseLeft + kBrowseSize;
    if (extra_ > 0) {
        place(ideList_, kPageLeft + kMargin, kIdeListTop, contentRight - (kPageLeft + kMargin), extra_ - kIdeListTop);
        RECT list{};
        ::GetClientRect(ideList_, &list);
        ::SendMessageW(ideList_, LVM_SETCOLUMNWIDTH, 0, list.right - list.left);
    }
    const int paletteLeft = kPageLeft + 200;
    place(paletteEdit_.handle, paletteLeft, extra_ + 13, contentRight - paletteLeft, kDropDownHeight);
    {
        // The label's text sits on the combo box's text line.
        RECT combo{};
        ::GetWindowRect(paletteEdit_.handle, &combo);
        ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&combo), 2);
        const int labelHeight = scale(kCheckHeight);
        ::MoveWindow(paletteLabel_, scale(kPageLeft + kMargin),
                     combo.top + (combo.bottom - combo.top - labelHeight) / 2 + 1,
                     scale(paletteLeft - 6) - scale(kPageLeft + kMargin), labelHeight, FALSE);
    }
    for (int group = 0; group < ids::kGroupCount; ++group) {
        GroupView& view = groups_[static_cast<size_t>(group)];
        const int checkTop = extra_ + kTopRowHeight + group * kGroupPitch;
        const int comboTop = checkTop + kComboOffset;
        place(view.check, kPageLeft + kMargin, checkTop, kCheckWidth, kCheckHeight);
        place(view.edit.handle, kPageLeft + kMargin, comboTop, kComboWidth, kDropDownHeight);
        // The "..." button sits level with the combo box's edit field.
        const int comboHeight = controlHeight(view.edit.handle);
        const int size = scale(kBrowseSize);
        ::MoveWindow(view.browse, scale(browseLeft), scale(comboTop) + (comboHeight - size) / 2, size, size, FALSE);
    }
    const int buttonTop = pageHeight - kBottomRowHeight + (kBottomRowHeight - kButtonHeight) / 2;
    place(progressBar_, kPageLeft + kMargin, extra_ + kProgressTop, contentRight - (kPageLeft + kMargin),
          kProgressHeight);
    place(installButton_, kPageLeft + kMargin, buttonTop, kButtonWidth, kButtonHeight);
    place(cancelButton_, kPageLeft + kMargin + kButtonWidth + kButtonGap, buttonTop, kButtonWidth, kButtonHeight);
    place(infoButton_, contentRight - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    {
        // The profiles between Cancel and Info, the label on the box's text line.
        const int left = kPageLeft + kMargin + 2 * kButtonWidth + 2 * kButtonGap;
        const int right = contentRight - kButtonWidth - kButtonGap;
        const int labelWidth = (right - left) * 2 / 5;
        place(profileBox_.handle, left + labelWidth + 6, buttonTop, right - left - labelWidth - 6, kDropDownHeight);
        RECT combo{};
        ::GetWindowRect(profileBox_.handle, &combo);
        ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&combo), 2);
        const int labelHeight = scale(kCheckHeight);
        ::MoveWindow(profileLabel_, scale(left), combo.top + (combo.bottom - combo.top - labelHeight) / 2 + 1,
                     scale(left + labelWidth) - scale(left), labelHeight, FALSE);
    }

    // Finish page: the label fills the page above the bottom row, inside its border.
    place(finishLabel_, kPageLeft + kFinishBorder, kFinishBorder, kPageWidth - 2 * kFinishBorder,
          pageHeight - kBottomRowHeight - 2 * kFinishBorder);
    place(closeButton_, kPageLeft + kMargin, buttonTop, kButtonWidth, kButtonHeight);

    ::InvalidateRect(Handle(), nullptr, TRUE);
}

RECT SetupWindow::ImagePanel() const {
    const DpiScale scale(layoutDpi_);
    return RECT{scale(kLeftPanelBorder), scale(kLeftPanelBorder), scale(kLeftPanelWidth - kLeftPanelBorder),
                scale(PageHeight() - kLeftPanelBorder)};
}

int SetupWindow::PageHeight() const { return kPageHeight + extra_; }

void SetupWindow::Attach(TSeveralForm& several) {
    several_ = &several;
    form_ = several.Shown();
    const int rows = std::clamp(static_cast<int>(several.Ides.size()), 1, kIdeListRowsShown);
    extra_ = kIdeListTop + rows * kIdeRowHeight + 6;
    // Taller by the list (drawn smaller where that would not fit the work area), centred again.
    RECT frame{};
    ::GetWindowRect(Handle(), &frame);
    ApplyDpi(dpi_);
    RECT grown{};
    ::GetWindowRect(Handle(), &grown);
    const RECT work = WorkAreaOf(Handle());
    const LONG top = frame.top - ((grown.bottom - grown.top) - (frame.bottom - frame.top)) / 2;
    ::SetWindowPos(Handle(), nullptr, frame.left, std::max(work.top, top), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pageShown_ = false;  // the list belongs to the main page from now on
    ShowPage(shownPage_);
}

void SetupWindow::RenderIdes() {
    if (several_ == nullptr) return;
    const bool enabled = !running_ && !several_->Running();
    if (enabled != ideListEnabled_) {
        ::EnableWindow(ideList_, enabled);
        ideListEnabled_ = enabled;
    }
    std::vector<std::string> rows;
    for (size_t i = 0; i < several_->Ides.size(); ++i)
        rows.push_back(several_->Ides[i].Caption + (several_->Ides[i].Checked ? "|1" : "|0") +
                       (static_cast<int>(i) == several_->Selected ? "|s" : ""));
    if (rows == idesShown_) return;  // a run renders often: the list is redrawn only when it changes
    idesShown_ = rows;
    renderingIdes_ = true;
    const auto count = static_cast<size_t>(::SendMessageW(ideList_, LVM_GETITEMCOUNT, 0, 0));
    for (size_t i = 0; i < several_->Ides.size(); ++i) {
        const TIdeRow& row = several_->Ides[i];
        std::wstring text = Wide(row.Caption);
        LVITEMW item{};
        item.iItem = static_cast<int>(i);
        item.mask = LVIF_TEXT;
        item.pszText = text.data();
        ::SendMessageW(ideList_, i < count ? LVM_SETITEMW : LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // The check box is the state image: 1 clear, 2 ticked.
        LVITEMW state{};
        state.stateMask = LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
        state.state = INDEXTOSTATEIMAGEMASK(row.Checked ? 2u : 1u);
        if (static_cast<int>(i) == several_->Selected) state.state |= LVIS_SELECTED | LVIS_FOCUSED;
        ::SendMessageW(ideList_, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&state));
    }
    renderingIdes_ = false;
}

LRESULT SetupWindow::OnIdeListNotify(const NMHDR& header) {
    if (several_ == nullptr || renderingIdes_) return 0;
    if (header.code == LVN_ITEMCHANGING) {
        // The box of an IDE that is not installed cannot be ticked.
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        const bool boxChanges =
            (change.uChanged & LVIF_STATE) != 0 && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0;
        const bool enabled = change.iItem >= 0 && static_cast<size_t>(change.iItem) < several_->Ides.size() &&
                             several_->Ides[static_cast<size_t>(change.iItem)].Enabled;
        return boxChanges && (!enabled || several_->Running()) ? TRUE : FALSE;
    }
    if (header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        if ((change.uChanged & LVIF_STATE) == 0 || change.iItem < 0) return 0;
        if (((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0)
            several_->CheckIde(change.iItem, (change.uNewState & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2u));
        if ((change.uNewState & LVIS_SELECTED) != 0 && (change.uOldState & LVIS_SELECTED) == 0 &&
            change.iItem != several_->Selected && !busy_) {
            // The edits so far belong to the IDE shown until now.
            if (form_ != nullptr) CollectEdits();
            several_->SelectIde(change.iItem);
            Render();
        }
        return 0;
    }
    if (header.code == NM_CUSTOMDRAW) {
        // An IDE that cannot be ticked is shown greyed.
        auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            const size_t item = draw.nmcd.dwItemSpec;
            if (item < several_->Ides.size() && !several_->Ides[item].Enabled)
                draw.clrText = ::GetSysColor(COLOR_GRAYTEXT);
        }
        return CDRF_DODEFAULT;
    }
    return 0;
}

void SetupWindow::Paint() {
    PAINTSTRUCT paint{};
    HDC dc = ::BeginPaint(Handle(), &paint);
    if (dc == nullptr) return;
    const RECT panel = ImagePanel();
    ::FillRect(dc, &panel, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    // Lowered bevel: shadow along the top and left, light along the bottom and right.
    HBRUSH shadow = ::GetSysColorBrush(COLOR_BTNSHADOW);
    HBRUSH light = ::GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    const RECT top{panel.left, panel.top, panel.right, panel.top + kBevelWidth};
    const RECT left{panel.left, panel.top, panel.left + kBevelWidth, panel.bottom};
    const RECT bottom{panel.left, panel.bottom - kBevelWidth, panel.right, panel.bottom};
    const RECT right{panel.right - kBevelWidth, panel.top, panel.right, panel.bottom};
    ::FillRect(dc, &bottom, light);
    ::FillRect(dc, &right, light);
    ::FillRect(dc, &top, shadow);
    ::FillRect(dc, &left, shadow);
    const RECT inside{panel.left + kBevelWidth, panel.top + kBevelWidth, panel.right - kBevelWidth,
                      panel.bottom - kBevelWidth};
    sideImage_.Draw(dc, inside);
    ::EndPaint(Handle(), &paint);
}

void SetupWindow::FitSideImage() {
    // Scaled from the design picture each time, so a dpi change does not compound the filtering.
    const RECT panel = ImagePanel();
    sideImage_.Fit(panel.right - panel.left, panel.bottom - panel.top);
    fitted_ = true;
    ::InvalidateRect(Handle(), &panel, FALSE);
}

void SetupWindow::MoveOffScreen() {
    // Out of sight 10 pixels beyond the right edge of the screen, at its designed size;
    // shown there, so the program keeps its taskbar button while it asks its questions.
    RECT frame{};
    ::GetWindowRect(Handle(), &frame);
    ::SetWindowPos(Handle(), nullptr, ::GetSystemMetrics(SM_CXSCREEN) + 10, frame.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(Handle(), SW_SHOWNOACTIVATE);
}

void SetupWindow::ShowPage(TSetupPage page) {
    if (pageShown_ && page == shownPage_) return;
    const bool main = page == TSetupPage::Main;
    // Move the focus off a control that is about to disappear.
    HWND focus = ::GetFocus();
    for (HWND control : {paletteLabel_, paletteEdit_.handle, installButton_, cancelButton_, infoButton_}) {
        ::ShowWindow(control, main ? SW_SHOWNA : SW_HIDE);
    }
    ::ShowWindow(ideList_, main && several_ != nullptr ? SW_SHOWNA : SW_HIDE);
    for (GroupView& view : groups_) {
        for (HWND control : {view.check, view.edit.handle, view.browse})
            ::ShowWindow(control, main ? SW_SHOWNA : SW_HIDE);
    }
    ::ShowWindow(finishLabel_, main ? SW_HIDE : SW_SHOWNA);
    ::ShowWindow(closeButton_, main ? SW_HIDE : SW_SHOWNA);
    // The default button of the page shown: Install, or Close.
    ::SendMessageW(installButton_, BM_SETSTYLE, main ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    ::SendMessageW(closeButton_, BM_SETSTYLE, main ? BS_PUSHBUTTON : BS_DEFPUSHBUTTON, TRUE);
    HWND pageFocus = main ? installButton_ : closeButton_;
    if (focus != nullptr && (focus == Handle() || ::IsChild(Handle(), focus))) ::SetFocus(pageFocus);
    if (pageShown_) lastFocus_ = pageFocus;  // also when a box has the focus now
    shownPage_ = page;
    pageShown_ = true;
}

void SetupWindow::RenderCombo(ComboView& view, const TComboBox& state) {
    if (view.items != state.Items) {
        ::SendMessageW(view.handle, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : state.Items) {
            ::SendMessageW(view.handle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
        }
        view.items = state.Items;
    }
    if (state.ItemIndex >= 0 && static_cast<size_t>(state.ItemIndex) < state.Items.size() &&
        state.Items[static_cast<size_t>(state.ItemIndex)] == state.Text) {
        if (::SendMessageW(view.handle, CB_GETCURSEL, 0, 0) != state.ItemIndex) {
            ::SendMessageW(view.handle, CB_SETCURSEL, static_cast<WPARAM>(state.ItemIndex), 0);
        }
    }
    SetText(view.handle, state.Text);
    Enable(view.handle, state.Enabled);
}

void SetupWindow::Render() {
    if (several_ != nullptr) form_ = several_->Shown();
    if (form_ == nullptr || Handle() == nullptr) return;
    TSetupForm& form = *form_;
    if (several_ != nullptr) running_ = running_ || several_->Running();
    SetText(Handle(), several_ ? several_->Caption : form.Caption);
    const std::string statusLine = several_ ? several_->StatusLine() : form.StatusLine();
    if (statusLine != statusText_) {
        const std::wstring text = Wide(statusLine);
        ::SendMessageW(statusBar_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
        // Also the bar's window text, which screen readers and WM_GETTEXT see.
        ::SendMessageW(statusBar_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        statusText_ = statusLine;
    }
    const TSetupPage page = several_ ? several_->Page : form.Page;
    const bool barShown = form.ProgressBar.Visible && page == TSetupPage::Main;
    if ((::IsWindowVisible(progressBar_) != FALSE) != barShown)
        ::ShowWindow(progressBar_, barShown ? SW_SHOWNA : SW_HIDE);
    if (barShown && form.ProgressBar.Position != progressShown_) {
        ::SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(form.ProgressBar.Position), 0);
        progressShown_ = form.ProgressBar.Position;
    }
    RenderCombo(paletteEdit_, form.PaletteEdit);
    for (size_t group = 0; group < groups_.size(); ++group) {
        GroupView& view = groups_[group];
        const TTargetGroup& state = form.Groups[group];
        SetText(view.check, ShownLiterally(state.Check.Caption));
        const WPARAM tick = state.Check.Checked ? BST_CHECKED : BST_UNCHECKED;
        if (static_cast<WPARAM>(::SendMessageW(view.check, BM_GETCHECK, 0, 0)) != tick) {
            ::SendMessageW(view.check, BM_SETCHECK, tick, 0);
        }
        Enable(view.check, state.Check.Enabled && !running_);
        RenderCombo(view.edit, state.Edit);
        if (running_) Enable(view.edit.handle, false);
        Enable(view.browse, state.BrowseEnabled && !running_);
    }
    for (HWND control : {installButton_, infoButton_}) Enable(control, !running_);
    // While the install run's changes can be undone, Cancel stops it.
    Enable(cancelButton_, !running_ || RunCanBeCancelled());
    if (running_) Enable(paletteEdit_.handle, false);
    RenderFinishText(several_ ? several_->FinishText : form.FinishText);
    RenderIdes();
    ShowPage(page);
    // A distribution for several IDEs installs into their default profiles.
    const bool profilesShown = several_ == nullptr && form.ProfileShown && page == TSetupPage::Main;
    if (profilesShown) {
        RenderCombo(profileBox_, form.ProfileBox);
        Enable(profileBox_.handle, form.ProfileBox.Enabled && !running_);
    }
    for (HWND control : {profileLabel_, profileBox_.handle})
        if ((::IsWindowVisible(control) != FALSE) != profilesShown)
            ::ShowWindow(control, profilesShown ? SW_SHOWNA : SW_HIDE);
}

void SetupWindow::RenderFinishText(const std::string& text) {
    // The empty line after the last paragraph would only lengthen the page.
    std::string shown = text;
    while (shown.size() >= 2 && shown.compare(shown.size() - 2, 2, "\r\n") == 0) shown.resize(shown.size() - 2);
    if (shown == finishShown_ && finishLaidOut_) return;
    finishShown_ = shown;
    finishLaidOut_ = true;
    ::SendMessageW(finishLabel_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(shown).c_str()));
    // The bar is shown only when the lines are more than the page holds; with
    // it the lines wrap narrower, which never makes them fewer.
    ::ShowScrollBar(finishLabel_, SB_VERT, FALSE);
    const int lines = static_cast<int>(::SendMessageW(finishLabel_, EM_GETLINECOUNT, 0, 0));
    RECT area{};
    ::SendMessageW(finishLabel_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
    int lineHeight = 1;
    if (HDC dc = ::GetDC(finishLabel_)) {
        HGDIOBJ old = ::SelectObject(dc, finishFont_.Get());
        TEXTMETRICW metrics{};
        if (::GetTextMetricsW(dc, &metrics)) lineHeight = std::max(1, static_cast<int>(metrics.tmHeight));
        ::SelectObject(dc, old);
        ::ReleaseDC(finishLabel_, dc);
    }
    ::ShowScrollBar(finishLabel_, SB_VERT, lines * lineHeight > area.bottom - area.top);
    // Read from its first paragraph, as a page is.
    ::SendMessageW(finishLabel_, EM_SETSEL, 0, 0);
    ::SendMessageW(finishLabel_, EM_SCROLLCARET, 0, 0);
}

void SetupWindow::CollectEdits() {
    if (form_ == nullptr) return;
    TSetupForm& form = *form_;
    auto collect = [](const ComboView& view, TComboBox& state) {
        state.Text = TextOf(view.handle);
        const LRESULT selected = ::SendMessageW(view.handle, CB_GETCURSEL, 0, 0);
        // A typed text that no longer matches the selected item leaves no item selected.
        state.ItemIndex = selected >= 0 && static_cast<size_t>(selected) < state.Items.size() &&
                                  state.Items[static_cast<size_t>(selected)] == state.Text
                              ? static_cast<int>(selected)
                              : -1;
    };
    collect(paletteEdit_, form.PaletteEdit);
    if (form.ProfileShown) collect(profileBox_, form.ProfileBox);
    for (size_t group = 0; group < groups_.size(); ++group) {
        GroupView& view = groups_[group];
        TTargetGroup& state = form.Groups[group];
        state.Check.Checked = ::SendMessageW(view.check, BM_GETCHECK, 0, 0) == BST_CHECKED;
        collect(view.edit, state.Edit);
    }
}

template <class Handler>
void SetupWindow::Run(Handler handler) {
    // A message box inside a handler pumps messages; no second click gets in meanwhile.
    if (form_ == nullptr || busy_) return;
    busy_ = true;
    CollectEdits();
    try {
        handler();
    } catch (const std::exception& error) {
        // What the toolkit does with an error that leaves a handler: report it, keep the window.
        ui_.ShowMessage(error.what(), "Setup", platform::MessageIcon::Error, platform::MessageButtons::Ok);
    } catch (...) {
        ui_.ShowMessage("Unexpected error.", "Setup", platform::MessageIcon::Error, platform::MessageButtons::Ok);
    }
    busy_ = false;
    running_ = false;
    Render();
    if (Ended()) ::DestroyWindow(Handle());
}

bool SetupWindow::IsInputForThisWindow(const MSG& message) const {
    const bool input = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                       (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST);
    // Non-client messages (the caption, the frame) are not input here: the window can still be moved.
    // The Cancel button takes its clicks while the run can be cancelled.
    if (message.hwnd == cancelButton_ && RunCanBeCancelled()) return false;
    return input && message.hwnd != nullptr && (message.hwnd == Handle() || ::IsChild(Handle(), message.hwnd));
}

void SetupWindow::KeepAlive() {
    if (Handle() == nullptr) return;
    // No handler runs from inside the pump: a close box or a button that gets
    // through finds the window busy, as during a message box.
    const bool wasBusy = busy_;
    busy_ = true;
    if (!running_) {
        running_ = true;
        Render();
    }
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Meant for the message loop: left for it.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (IsInputForThisWindow(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    busy_ = wasBusy;
}

void SetupWindow::OnCommand(int id, int code) {
    if (id == ids::kProfileBox && code == CBN_SELCHANGE) {
        if (shownPage_ == TSetupPage::Main && several_ == nullptr) Run([this] { form_->ProfileBoxChange(); });
        return;
    }
    if (code != BN_CLICKED) return;
    const bool mainPage = shownPage_ == TSetupPage::Main;
    // The handlers of the logic shown: the several IDEs' when there are several.
    TSeveralForm* several = several_;
    switch (id) {
        case ids::kInstall:
            if (mainPage && ::IsWindowEnabled(installButton_))
                Run([this, several] { several ? several->OKBtnClick() : form_->OKBtnClick(); });
            return;
        case ids::kCancel:  // also Esc and the close box; on the finish page there is nothing to cancel
            // During the install run the handler asks, from inside the run's pump.
            if (running_ && RunCanBeCancelled())
                several ? several->CancelBtnClick() : form_->CancelBtnClick();
            else if (mainPage)
                Run([this, several] { several ? several->CancelBtnClick() : form_->CancelBtnClick(); });
            return;
        case ids::kInfo:
            if (mainPage) Run([this, several] { several ? several->InfoBtnClick() : form_->InfoBtnClick(); });
            return;
        case ids::kClose:
            if (!mainPage) Run([this, several] { several ? several->CloseBtnClick() : form_->CloseBtnClick(); });
            return;
        default: break;
    }
    if (mainPage && id >= ids::kGroupBrowse && id < ids::kGroupBrowse + ids::kGroupCount) {
        const int tag = id - ids::kGroupBrowse + 1;
        Run([this, several, tag] { several ? several->BrowseBtnClick(tag) : form_->BrowseBtnClick(tag); });
    }
}

LRESULT SetupWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (lParam != 0)
                OnCommand(LOWORD(wParam), HIWORD(wParam));
            else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
                OnCommand(LOWORD(wParam), BN_CLICKED);
            return 0;
        case DM_GETDEFID:  // Enter presses the default button of the page shown
            return MAKELRESULT(shownPage_ == TSetupPage::Main ? ids::kInstall : ids::kClose, DC_HASDEFID);
        case WM_ACTIVATE:
            // Back to the control that had the keyboard when the window was left.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus != nullptr && ::IsChild(Handle(), focus)) lastFocus_ = focus;
            } else if (lastFocus_ != nullptr && ::IsWindowVisible(lastFocus_) && ::IsWindowEnabled(lastFocus_)) {
                ::SetFocus(lastFocus_);
            }
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header != nullptr && header->hwndFrom == ideList_ && ideList_ != nullptr)
                return OnIdeListNotify(*header);
            return Window::HandleMessage(message, wParam, lParam);
        }
        case WM_PAINT: Paint(); return 0;
        case WM_CLOSE:
            // The close box ends the program like the page's own button.
            OnCommand(shownPage_ == TSetupPage::Main ? ids::kCancel : ids::kClose, BN_CLICKED);
            if (form_ == nullptr) ::DestroyWindow(Handle());
            return 0;
        case kDpiChangedMessage: {
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            ::SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                           suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            ApplyDpi(HIWORD(wParam));
            return 0;
        }
        case WM_DESTROY:
            ui_.SetOwner(nullptr);
            ::PostQuitMessage(several_ != nullptr ? static_cast<int>(several_->ExitCode)
                              : form_ != nullptr  ? static_cast<int>(form_->ExitCode)
                                                  : 0);
            return 0;
        default: return Window::HandleMessage(message, wParam, lParam);
    }
}

int RunSetupMessageLoop(HWND window) {
    MSG message{};
    for (;;) {
        const BOOL result = ::GetMessageW(&message, nullptr, 0, 0);
        if (result == 0) return static_cast<int>(message.wParam);
        if (result == -1) return static_cast<int>(ExitCodeFor(RunOutcome::Failed));
        // Tab, arrows, Enter and Esc between the window's controls.
        if (window != nullptr && ::IsWindow(window) && ::IsDialogMessageW(window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

}  // namespace orvik::app
