// Message boxes and the folder dialog.
#pragma once

#include <functional>
#include <string>

#include "platform/UserInterface.h"

// windows.h's own name for what HWND points to: declared so that this header needs no windows.h.
struct HWND__;  // NOLINT(bugprone-reserved-identifier)

namespace orvik::platform::win32 {

class Win32UserInterface final : public UserInterface {
public:
    // The program's main window: owner of every box and dialog, brought to the
    // front before each. Null (the default) until the window exists.
    void SetOwner(HWND__* owner) { owner_ = owner; }
    HWND__* Owner() const { return owner_; }

    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;
    std::optional<std::string> BrowseForFolder(const std::string& startFolder) override;

private:
    void BringToFront();

    HWND__* owner_ = nullptr;
};

// What the folder dialog does with a typed folder that is not an item it shows:
// a relative name is taken from the current folder, an existing folder ends the
// dialog, a missing one is created with its parents once confirmCreate agrees.
struct TypedFolder {
    enum Outcome { KeepOpen, Accept, CreateFailed };
    Outcome outcome = KeepOpen;
    std::string folder;  // the full folder meant
};
TypedFolder AcceptTypedFolder(std::string typed, const std::string& currentFolder,
                              const std::function<bool()>& confirmCreate);

}  // namespace orvik::platform::win32
