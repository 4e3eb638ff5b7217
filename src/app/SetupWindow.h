// The setup window: the Win32 view of TSetupForm. It lays out the designed
// form at the screen's dpi, renders the form's state into the controls, and
// forwards the clicks to the form's handlers, after copying the user's edits
// (ticks, folder and palette texts) into the form.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/DpiScale.h"
#include "app/SideImage.h"
#include "app/Window.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32UserInterface.h"
#include "setup/SetupForm.h"
#include "setup/SeveralForm.h"

namespace orvik::app {

class SetupWindow final : public Window {
public:
    // The form as designed at 120 dpi.
    static constexpr int kDesignClientWidth = 572;
    static constexpr int kDesignClientHeight = 503;

    // The DPI the design is drawn at on a screen of this DPI and work area (the
    // screen's, or less where the window would not fit), and the window's outer size then.
    // ExtraHeight: design pixels the list of IDEs adds.
    static int LayoutDpi(int dpi, const RECT& work, int extraHeight = 0);
    static SIZE OuterSize(int dpi, const RECT& work, int extraHeight = 0);

    explicit SetupWindow(platform::win32::Win32UserInterface& ui) : ui_(ui) {}
    ~SetupWindow() override;

    // Creates the window hidden and centred, with the controls in their design
    // state; the user interface gets it as the owner of its boxes.
    bool Create();
    // The logic whose state this window shows from now on.
    void Attach(TSetupForm& form) { form_ = &form; }
    // A distribution for several IDEs: the list of IDEs above the groups, which
    // show the selected IDE's form. The window grows by the list's height.
    void Attach(TSeveralForm& several);
    // Changed, MoveOffScreen and FitSideImage for the form.
    SetupFormHooks Hooks();

    // Controls from the form's state.
    void Render();
    void Show(int showCommand);

private:
    struct ComboView {
        HWND handle = nullptr;
        std::vector<std::string> items;  // as last rendered
    };
    struct GroupView {
        HWND check = nullptr;
        ComboView edit;
        HWND browse = nullptr;
    };

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void CreateControls();
    void Layout();
    void ApplyDpi(int dpi);
    RECT ImagePanel() const;  // in client coordinates
    void Paint();
    void OnCommand(int id, int code);
    // The user's edits into the form, the handler, the state back onto the screen.
    template <class Handler>
    void Run(Handler handler);
    // The form whose groups are shown, and whether the logic has ended the program.
    TSetupForm* ShownForm() const { return several_ ? several_->Shown() : form_; }
    bool Ended() const { return several_ ? several_->Terminated : form_ != nullptr && form_->Terminated; }
    // The run goes on and Cancel can still stop it and undo its changes.
    bool RunCanBeCancelled() const { return several_ ? several_->CanCancel() : form_ != nullptr && form_->CanCancel(); }
    void RenderIdes();
    LRESULT OnIdeListNotify(const NMHDR& header);
    int PageHeight() const;  // design pixels, the IDE list's included
    void CollectEdits();
    void RenderCombo(ComboView& view, const TComboBox& state);
    // The finish text, with a scroll bar only when it is longer than the page.
    void RenderFinishText(const std::string& text);
    void ShowPage(TSetupPage page);
    void MoveOffScreen();
    void FitSideImage();
    // Between files of a run: repaint, move, answer other programs' messages;
    // input for the window and its controls is dropped.
    void KeepAlive();
    bool IsInputForThisWindow(const MSG& message) const;

    platform::win32::Win32UserInterface& ui_;
    TSetupForm* form_ = nullptr;
    TSeveralForm* several_ = nullptr;
    int extra_ = 0;               // design pixels the IDE list adds above the groups
    bool renderingIdes_ = false;  // the list's own changes while it is rendered are not the user's
    HWND ideList_ = nullptr;
    std::vector<std::string> idesShown_;  // the list's rows as last rendered: caption, tick, selection
    bool ideListEnabled_ = true;
    int dpi_ = kDesignDpi;        // the screen's
    int layoutDpi_ = kDesignDpi;  // the design's, at most the screen's
    bool busy_ = false;
    bool running_ = false;  // long work goes on: the main page's controls are shown disabled
    bool fitted_ = false;
    TSetupPage shownPage_ = TSetupPage::Main;
    bool pageShown_ = false;

    platform::win32::UniqueGdiObject font_;
    platform::win32::UniqueGdiObject finishFont_;
    SideImage sideImage_;

    HWND statusBar_ = nullptr;
    HWND progressBar_ = nullptr;
    int progressShown_ = -1;  // the bar's position as last rendered
    HWND tooltip_ = nullptr;
    HWND paletteLabel_ = nullptr;
    ComboView paletteEdit_;
    std::array<GroupView, kTargetGroupCount> groups_{};
    HWND installButton_ = nullptr;
    HWND cancelButton_ = nullptr;
    HWND infoButton_ = nullptr;
    HWND profileLabel_ = nullptr;
    ComboView profileBox_;
    HWND finishLabel_ = nullptr;
    HWND closeButton_ = nullptr;
    HWND lastFocus_ = nullptr;  // restored when the window is activated again
    std::string statusText_;
    std::string finishShown_;     // the finish text as last rendered
    bool finishLaidOut_ = false;  // ... and its scroll bar set for the present size
};

// Runs the message loop until WM_QUIT; returns its exit code.
int RunSetupMessageLoop(HWND window);

}  // namespace orvik::app
