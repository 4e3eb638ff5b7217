// What the logic asks of the person in front of the screen. Every message box
// is application-modal and brings the application to the front first.
#pragma once

#include <optional>
#include <string>

namespace orvik::platform {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class UserInterface {
public:
    virtual ~UserInterface() = default;

    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                      MessageButtons buttons) = 0;
    // Folder selection: starts at startFolder, lets the user type a new folder
    // (asking before creating it). Empty optional when cancelled.
    virtual std::optional<std::string> BrowseForFolder(const std::string& startFolder) = 0;
};

}  // namespace orvik::platform
