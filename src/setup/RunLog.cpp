/*
 * Keeps a run's log as one growing text, written out again at each entry, and wraps the user
 * interface so that message boxes reach that log. RecordingUi takes the answer from the inner
 * interface or, without one, from DefaultAnswer, and logs it before returning it.
 */
#include "setup/RunLog.h"

#include "common/Text.h"
#include "common/TimeText.h"
#include "setup/SetupVersion.h"

namespace orvik {

using platform::MessageAnswer;
using platform::MessageButtons;

RunLog::RunLog(platform::FileSystem& files, platform::Shell& shell, std::string path)
    : files_(files), shell_(shell), path_(std::move(path)) {}

void RunLog::Write(const std::string& kind, const std::string& text) {
    std::string flat;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // Takes a "\r\n" pair as one break, so "a\r\nb" becomes "a | b" and not "a |  | b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            flat += " | ";
        } else {
            flat += c;
        }
    }
    // Only the text is converted to UTF-8; kind goes in as it is and should be plain ASCII.
    content_ += Iso8601(shell_.Now()) + " " + kind + ": " + Utf16ToUtf8(shell_.ToWide(flat)) + "\r\n";
    // Holds the result of the latest write only. Each write carries the whole log, so a later
    // success makes up for an earlier failure.
    failed_ = files_.WriteFile(path_, content_) != 0;
}

void RunLog::WriteStart() {
    Write("setup", std::string("Orvik Setup ") + kSetupVersion);
    Write("distribution", ExtractFilePath(shell_.ProgramPath()));
    const std::string user = shell_.UserName();
    Write("user", user.empty() ? std::string("unknown") : user);
}

void RunLog::WriteResult(int exitCode, const std::string& meaning) {
    Write("result", "exit code " + std::to_string(exitCode) + " (" + meaning + ")");
}

MessageAnswer RecordingUi::DefaultAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return MessageAnswer::Yes;
        default: return MessageAnswer::Ok;
    }
}

namespace {
const char* AnswerName(MessageAnswer answer) {
    switch (answer) {
        case MessageAnswer::Ok: return "OK";
        case MessageAnswer::Cancel: return "Cancel";
        case MessageAnswer::Yes: return "Yes";
        case MessageAnswer::No: return "No";
    }
    return "?";
}
}  // namespace

MessageAnswer RecordingUi::ShowMessage(const std::string& text, const std::string& caption, platform::MessageIcon icon,
                                       MessageButtons buttons) {
    // The answer comes first because the log entry includes it.
    const MessageAnswer answer = inner_ ? inner_->ShowMessage(text, caption, icon, buttons) : DefaultAnswer(buttons);
    if (log_) {
        // A box with only an OK button offers no choice, so its answer is left out.
        if (buttons == MessageButtons::Ok)
            log_->Write("message", caption + ": " + text);
        else
            log_->Write("question", caption + ": " + text + " -> " + AnswerName(answer));
    }
    return answer;
}

std::optional<std::string> RecordingUi::BrowseForFolder(const std::string& startFolder) {
    // Without an inner interface no folder is chosen, and the form keeps the one it has.
    return inner_ ? inner_->BrowseForFolder(startFolder) : std::nullopt;
}

}  // namespace orvik
