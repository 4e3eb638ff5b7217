#include "platform/win32/Win32UserInterface.h"

#include "platform/win32/Handles.h"
#include "platform/win32/LongPath.h"
#include "platform/win32/Win32Text.h"

namespace orvik::platform::win32 {
namespace {

UINT IconFlag(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None: return 0;
        case MessageIcon::Information: return MB_ICONINFORMATION;
        case MessageIcon::Warning: return MB_ICONWARNING;
        case MessageIcon::Error: return MB_ICONERROR;
        case MessageIcon::Question: return MB_ICONQUESTION;
    }
    return 0;
}

UINT ButtonFlag(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return MB_OK;
        case MessageButtons::OkCancel: return MB_OKCANCEL;
        case MessageButtons::YesNo: return MB_YESNO;
        case MessageButtons::YesNoCancel: return MB_YESNOCANCEL;
    }
    return MB_OK;
}

// A box that could not be shown answers with its most cautious button.
MessageAnswer CautiousAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return MessageAnswer::Ok;
        case MessageButtons::YesNo: return MessageAnswer::No;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
    }
    return MessageAnswer::Cancel;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder with every missing parent, outermost first.
bool CreateFolderPath(const std::string& path) {
    if (path.empty()) return false;
    if (IsFolder(path)) return true;
    const size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = path.substr(0, slash);
        // A drive root ("C:") is never ours to create.
        if (parent.back() != ':' && !CreateFolderPath(parent)) return false;
    }
    return ::CreateDirectoryA(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

bool IsAbsolute(const std::string& path) {
    return (path.size() >= 2 && path[1] == ':') || (path.size() >= 2 && path[0] == '\\' && path[1] == '\\');
}

std::string PathOf(LPCITEMIDLIST item) {
    char path[MAX_PATH] = {};
    return item != nullptr && ::SHGetPathFromIDListA(item, path) ? std::string(path) : std::string();
}

constexpr const char* kCreateQuestion = "The specified directory does not exist. Create it?";

struct BrowseContext {
    std::string startFolder;
    std::string currentFolder;  // the selection while the dialog runs
    std::string created;        // a typed folder (created on request) that ends the dialog
    bool reselected = false;
};

constexpr const char* kContextProperty = "OrvikBrowseContext";
constexpr UINT_PTR kReselectTimer = 0x4F52;

void SelectFolder(HWND dialog, const std::string& folder) {
    // By item rather than by path text where the shell can make one.
    UniqueCoTaskMemory item(::ILCreateFromPathW(AnsiToWide(folder).c_str()));
    if (item) {
        ::SendMessageA(dialog, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(item.Get()));
    } else {
        ::SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
    }
}

void CALLBACK ReselectStartFolder(HWND dialog, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(dialog, timer);
    auto* context = static_cast<BrowseContext*>(::RemovePropA(dialog, kContextProperty));
    if (context == nullptr || context->reselected) return;
    context->reselected = true;
    if (lstrcmpiA(context->currentFolder.c_str(), context->startFolder.c_str()) != 0) {
        SelectFolder(dialog, context->startFolder);
    }
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
    auto* context = reinterpret_cast<BrowseContext*>(data);
    switch (message) {
        case BFFM_INITIALIZED:
            if (!context->startFolder.empty()) {
                SelectFolder(dialog, context->startFolder);
                // Wine's dialog sometimes puts its own first selection over ours a
                // moment later; look again once it has settled.
                ::SetPropA(dialog, kContextProperty, context);
                ::SetTimer(dialog, kReselectTimer, 300, ReselectStartFolder);
            }
            break;
        case BFFM_SELCHANGED: context->currentFolder = PathOf(reinterpret_cast<LPCITEMIDLIST>(lParam)); break;
        case BFFM_VALIDATEFAILEDA:
        case BFFM_VALIDATEFAILEDW: {
            // Wine implements the A dialog over the W one and reports the wide text.
            const std::string typed = message == BFFM_VALIDATEFAILEDW
                                          ? WideToAnsi(reinterpret_cast<const wchar_t*>(lParam))
                                          : std::string(reinterpret_cast<const char*>(lParam));
            const TypedFolder result = AcceptTypedFolder(typed, context->currentFolder, [dialog] {
                return ::MessageBoxA(dialog, kCreateQuestion, "Confirm", MB_YESNO | MB_ICONQUESTION) == IDYES;
            });
            if (result.outcome == TypedFolder::CreateFailed) {
                ::MessageBoxA(dialog, "Unable to create directory.", "Error", MB_OK | MB_ICONERROR);
            }
            if (result.outcome != TypedFolder::Accept) return 1;  // the dialog stays open
            context->created = result.folder;
            return 0;
        }
        default: break;
    }
    return 0;
}

}  // namespace

TypedFolder AcceptTypedFolder(std::string typed, const std::string& currentFolder,
                              const std::function<bool()>& confirmCreate) {
    TypedFolder result;
    while (!typed.empty() && typed.back() == '\\') typed.pop_back();
    if (typed.empty()) return result;
    if (!IsAbsolute(typed)) {
        if (currentFolder.empty()) return result;
        typed = (currentFolder.back() == '\\' ? currentFolder : currentFolder + '\\') + typed;
    }
    result.folder = typed;
    if (!IsFolder(typed)) {
        if (!confirmCreate()) return result;
        if (!CreateFolderPath(typed)) {
            result.outcome = TypedFolder::CreateFailed;
            return result;
        }
    }
    result.outcome = TypedFolder::Accept;
    return result;
}

void Win32UserInterface::BringToFront() {
    if (owner_ == nullptr) return;
    if (::IsIconic(owner_)) ::ShowWindow(owner_, SW_RESTORE);
    ::SetForegroundWindow(owner_);
}

MessageAnswer Win32UserInterface::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                              MessageButtons buttons) {
    BringToFront();
    // Without an owner, task modality disables every window of this thread, so
    // the box is modal to the whole application either way.
    const UINT modality = owner_ != nullptr ? MB_APPLMODAL : MB_TASKMODAL;
    const int answer = ::MessageBoxA(owner_, text.c_str(), caption.c_str(),
                                     IconFlag(icon) | ButtonFlag(buttons) | modality | MB_SETFOREGROUND);
    switch (answer) {
        case IDOK: return MessageAnswer::Ok;
        case IDCANCEL: return MessageAnswer::Cancel;
        case IDYES: return MessageAnswer::Yes;
        case IDNO: return MessageAnswer::No;
        default: return CautiousAnswer(buttons);
    }
}

std::optional<std::string> Win32UserInterface::BrowseForFolder(const std::string& startFolder) {
    ComScope com;  // the new dialog style needs an apartment-threaded COM
    BringToFront();
    BrowseContext context;
    // The shell takes a folder only in its normal form: a macro expanded after a
    // root folder ending in a backslash leaves a doubled separator, which it would not find.
    context.startFolder = NormalFullPath(startFolder);
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner_;
    info.pszDisplayName = displayName;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_VALIDATE;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(&context);
    UniqueCoTaskMemory item(::SHBrowseForFolderA(&info));
    if (!context.created.empty()) return context.created;
    if (!item) return std::nullopt;
    std::string path = PathOf(static_cast<LPCITEMIDLIST>(item.Get()));
    if (path.empty()) return std::nullopt;
    return path;
}

}  // namespace orvik::platform::win32
