#include "app/LicenseDialog.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/DpiScale.h"
#include "app/FormFont.h"
#include "app/SetupWindow.h"
#include "platform/win32/Win32Text.h"

namespace orvik::app {
namespace {

namespace pw = platform::win32;

// Rich edit DLLs stay loaded for the rest of the program: the control's window
// class lives in them, and unloading under a live control crashes.
const wchar_t* RichEditClass() {
    static const wchar_t* const name = []() -> const wchar_t* {
        if (::LoadLibraryW(L"msftedit.dll") != nullptr) return MSFTEDIT_CLASS;
        if (::LoadLibraryW(L"riched20.dll") != nullptr) return RICHEDIT_CLASSW;
        return nullptr;
    }();
    return name;
}

// Searching backwards from position 0 can match only at the very start, so the mark is not looked
// for further in.
bool IsRichText(const std::string& bytes) { return bytes.rfind("{\\rtf", 0) == 0; }

// The unread rest of the bytes: data moves forward by as much as left shrinks.
struct StreamSource {
    const char* data;
    size_t left;
};

// The control calls this until it is given zero bytes. With 10000 bytes left and 4096 wanted per
// call it gets 4096, 4096, 1808 and then 0, which ends the stream.
DWORD CALLBACK ReadStream(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    const size_t count = std::min(source->left, static_cast<size_t>(wanted > 0 ? wanted : 0));
    std::memcpy(buffer, source->data, count);
    source->data += count;
    source->left -= count;
    *given = static_cast<LONG>(count);
    // Zero means no error here; another value would break off the streaming.
    return 0;
}

// Rich text formatted; text as the system code page, or as UTF-8 / UTF-16
// when it says so with a byte-order mark.
void LoadAgreement(HWND richEdit, const std::string& bytes) {
    // May live on the stack, because EM_STREAMIN makes its callbacks before SendMessageW returns.
    StreamSource source{bytes.data(), bytes.size()};
    WPARAM format = SF_TEXT;
    if (IsRichText(bytes)) {
        format = SF_RTF;
    } else if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) {
        // The mark is stepped over so that it does not become part of the text shown.
        source.data += 3;
        source.left -= 3;
        // The code page travels in the high word of the format, and SF_USECODEPAGE tells the
        // control to use it.
        format = (static_cast<WPARAM>(CP_UTF8) << 16) | SF_USECODEPAGE | SF_TEXT;
    } else if (bytes.rfind("\xFF\xFE", 0) == 0) {
        source.data += 2;
        source.left -= 2;
        format = SF_TEXT | SF_UNICODE;
    }
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = ReadStream;
    ::SendMessageW(richEdit, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
    ::SendMessageW(richEdit, EM_SETSEL, 0, 0);
    ::SendMessageW(richEdit, EM_SCROLLCARET, 0, 0);
}

// The plain edit control that stands in when no rich edit DLL loads: text as it is.
void LoadPlain(HWND edit, const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    // Only a "\n" without a "\r" before it gains one: "a\nb\r\nc" becomes "a\r\nb\r\nc".
    for (size_t i = 0; i < bytes.size(); ++i) {
        // An edit control breaks lines only at CR LF.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) text += '\r';
        text += bytes[i];
    }
    ::SetWindowTextW(edit, pw::AnsiToWide(text).c_str());
}

// Shared by InitDialog and the painting in DialogProcedure. WM_SETFONT hands over just the handle,
// so the font must last as long as the controls, and bytes must stay valid until the text is
// loaded.
struct DialogData {
    const std::string* bytes;
    pw::UniqueGdiObject font;
    pw::UniqueGdiObject faceBrush;
    pw::UniqueGdiObject frameBrush;
    RECT inner{};  // inside the maroon frame
};

HWND AddButton(HWND dialog, const wchar_t* caption, int id, DWORD kind, const RECT& box, HFONT font) {
    HWND button =
        ::CreateWindowExW(0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind, box.left, box.top,
                          box.right - box.left, box.bottom - box.top, dialog,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return button;
}

BOOL InitDialog(HWND dialog, DialogData& data) {
    ::SetWindowTextW(dialog, TLicenseForm::kCaption);
    // The main window's size, whatever the screen: it fits the work area, and
    // the dialog in front of it hides nothing of it beyond itself.
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    const RECT work = WorkAreaOf(owner != nullptr ? owner : dialog);
    const int dpi = WindowDpi(dialog);
    SIZE outer = SetupWindow::OuterSize(dpi, work);
    RECT ownerFrame{};
    if (owner != nullptr && ::GetWindowRect(owner, &ownerFrame))
        outer = SIZE{ownerFrame.right - ownerFrame.left, ownerFrame.bottom - ownerFrame.top};
    const DpiScale scale(SetupWindow::LayoutDpi(dpi, work));
    // Centred on the work area, never beyond its top left corner.
    const int left = std::max(work.left, work.left + (work.right - work.left - outer.cx) / 2);
    const int top = std::max(work.top, work.top + (work.bottom - work.top - outer.cy) / 2);
    ::SetWindowPos(dialog, nullptr, left, top, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    ::GetClientRect(dialog, &client);
    const int width = client.right;
    const int height = client.bottom;

    data.font = CreateFormFont(scale, 13);
    data.faceBrush.Reset(::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)));
    data.frameBrush.Reset(::CreateSolidBrush(TLicenseForm::kFrameColour));
    const int border = scale(TLicenseForm::kBorderWidth);
    data.inner = RECT{border, border, width - border, height - border};

    // ButtonPanel along the bottom of the frame's inside.
    const int panelTop = data.inner.bottom - scale(TLicenseForm::kButtonPanelHeight);
    auto at = [&](int x, int y, int w, int h) {
        return RECT{data.inner.left + scale(x), panelTop + scale(y), data.inner.left + scale(x + w),
                    panelTop + scale(y + h)};
    };
    HWND agree = AddButton(dialog, L"I &Agree", IDOK, BS_DEFPUSHBUTTON, at(8, 6, 89, 29), AsFont(data.font));
    AddButton(dialog, L"I &Don't Agree", IDCANCEL, BS_PUSHBUTTON, at(104, 6, 121, 29), AsFont(data.font));

    // MainPanel fills the rest; RichEdit fills MainPanel inside its border.
    const int gap = scale(TLicenseForm::kMainPanelBorder);
    const RECT view{data.inner.left + gap, data.inner.top + gap, data.inner.right - gap, panelTop - gap};
    const wchar_t* richClass = RichEditClass();
    // Lines wrap at the viewer's width, so there is nothing to scroll sideways;
    // the vertical bar is always there, so the width to wrap at never changes.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL |
                        ES_DISABLENOSCROLL;
    HWND text = ::CreateWindowExW(WS_EX_CLIENTEDGE, richClass != nullptr ? richClass : L"EDIT", L"", style, view.left,
                                  view.top, view.right - view.left, view.bottom - view.top, dialog,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(TLicenseForm::kRichEditId)),
                                  ::GetModuleHandleW(nullptr), nullptr);
    if (text != nullptr) {
        ::SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(AsFont(data.font)), FALSE);
        if (richClass != nullptr) {
            // Whole licences, however long; lines wrap at the viewer's width.
            ::SendMessageW(text, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(0x7FFFFFFF));
            ::SendMessageW(text, EM_SETTARGETDEVICE, 0, 0);
            // Wrapped within the client area, which the vertical bar is not part of.
            RECT area{};
            ::GetClientRect(text, &area);
            const int margin = scale(2);
            area.left += margin;
            area.right -= margin;
            ::SendMessageW(text, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&area));
            LoadAgreement(text, *data.bytes);
        } else {
            LoadPlain(text, *data.bytes);
        }
    }

    ::SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
    ::SetForegroundWindow(dialog);
    ::SetFocus(agree);
    return FALSE;  // focus set here
}

INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* data = reinterpret_cast<DialogData*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            return InitDialog(dialog, *reinterpret_cast<DialogData*>(lParam));
        case WM_ERASEBKGND: {
            if (data == nullptr) return FALSE;
            HDC dc = reinterpret_cast<HDC>(wParam);
            RECT all{};
            ::GetClientRect(dialog, &all);
            ::FillRect(dc, &all, static_cast<HBRUSH>(data->frameBrush.Get()));
            ::FillRect(dc, &data->inner, static_cast<HBRUSH>(data->faceBrush.Get()));
            ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: ::EndDialog(dialog, IDOK); return TRUE;
                case IDCANCEL: ::EndDialog(dialog, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        case WM_CLOSE:  // Alt+F4: nobody agreed
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        default: return FALSE;
    }
}

// An empty dialog template; the controls are laid out in pixels at start-up.
std::vector<WORD> DialogTemplate() {
    DLGTEMPLATE header{};
    // A caption the dialog can be moved by and that says what it is.
    header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN | DS_SETFOREGROUND;
    header.dwExtendedStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
    std::vector<WORD> words(sizeof header / sizeof(WORD) + 3, 0);  // then no menu, default class, no title
    std::memcpy(words.data(), &header, sizeof header);
    return words;
}

}  // namespace

bool TLicenseForm::Show(HWND owner, const std::string& /*path*/, const std::string& bytes) {
    DialogData data{&bytes, {}, {}, {}, {}};
    const std::vector<WORD> dialogTemplate = DialogTemplate();
    const INT_PTR result =
        ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()),
                                  owner, DialogProcedure, reinterpret_cast<LPARAM>(&data));
    // Only IDOK counts as agreement: a dialog that could not be created returns 0 or -1 and so
    // reads as a refusal.
    return result == IDOK;
}

}  // namespace orvik::app
