#include "setup/RunLog.h"

namespace orvik {

using platform::MessageAnswer;
using platform::MessageButtons;

std::string WideToUtf8(const std::wstring& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = static_cast<std::uint32_t>(text[i]) & 0x1FFFFFu;
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
            const std::uint32_t low = static_cast<std::uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;  // a lone surrogate
        if (code > 0x10FFFF) code = 0xFFFD;
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

RunLog::RunLog(platform::FileSystem& files, platform::Shell& shell, std::string path)
    : files_(files), shell_(shell), path_(std::move(path)) {}

void RunLog::Write(const std::string& kind, const std::string& text) {
    std::string flat;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            flat += " | ";
        } else {
            flat += c;
        }
    }
    content_ += kind + ": " + WideToUtf8(shell_.ToWide(flat)) + "\r\n";
    failed_ = files_.WriteFile(path_, content_) != 0;
}

MessageAnswer RecordingUi::DefaultAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return MessageAnswer::Yes;
        default:
            return MessageAnswer::Ok;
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

MessageAnswer RecordingUi::ShowMessage(const std::string& text, const std::string& caption,
                                       platform::MessageIcon icon, MessageButtons buttons) {
    const MessageAnswer answer =
        inner_ ? inner_->ShowMessage(text, caption, icon, buttons) : DefaultAnswer(buttons);
    if (log_) {
        if (buttons == MessageButtons::Ok) log_->Write("message", caption + ": " + text);
        else log_->Write("question", caption + ": " + text + " -> " + AnswerName(answer));
    }
    return answer;
}

std::optional<std::string> RecordingUi::BrowseForFolder(const std::string& startFolder) {
    return inner_ ? inner_->BrowseForFolder(startFolder) : std::nullopt;
}

}  // namespace orvik
