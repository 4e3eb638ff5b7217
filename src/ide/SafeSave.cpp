/*
 * Keeps a file as two parallel lists, line texts and line ends, so that an edit can change one
 * line and the bytes can still be joined exactly as they were. Loading builds this object from the
 * bytes; saving joins it again and passes the result to the temporary-file save, which also takes
 * plain bytes. Both lists must stay the same length, so lines are added and removed through Insert
 * and Delete.
 */
#include "ide/SafeSave.h"

#include <cstdint>
#include <string_view>

#include "platform/Registry.h"

namespace orvik {

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

// Attributes a replaced file would otherwise lose.
constexpr std::uint32_t kKeptAttributes = platform::kAttrHidden | platform::kAttrSystem;

}  // namespace

TextFileLines::TextFileLines(const std::string& bytes) {
    std::string_view body(bytes);
    if (body.substr(0, 3) == kUtf8Mark) {
        bom_ = kUtf8Mark;
        body.remove_prefix(3);
    }
    lines_.SetText(std::string(body));
    // SetText drops the ends; find each line's own end after its text.
    size_t at = 0;
    ends_.reserve(lines_.Lines().size());
    for (const std::string& line : lines_.Lines()) {
        // For "a\r\nb" the position goes to 1 after "a", to 3 after its CR LF and to 4 after "b",
        // where the body is used up and the end stays empty.
        at += line.size();
        std::string end;
        if (at < body.size()) {
            if (body[at] == '\r' && at + 1 < body.size() && body[at + 1] == '\n')
                end = "\r\n";
            else
                end = std::string(1, body[at]);
        }
        at += end.size();
        ends_.push_back(end);
    }
    if (!ends_.empty() && !ends_.front().empty()) newLineEnd_ = ends_.front();
}

std::string TextFileLines::Bytes() const {
    std::string bytes = bom_;
    for (size_t i = 0; i < ends_.size(); ++i) {
        bytes += lines_.Lines()[i];
        bytes += ends_[i];
    }
    return bytes;
}

void TextFileLines::Insert(int index, const std::string& text) {
    // A line put after the unterminated last line needs that line ended first.
    if (index == Count() && !ends_.empty() && ends_.back().empty()) ends_.back() = newLineEnd_;
    lines_.Insert(index, text);
    // The new line gets an end even in last place: adding "b" to an unterminated "a" gives
    // "a\r\nb\r\n".
    ends_.insert(ends_.begin() + index, newLineEnd_);
}

void TextFileLines::Delete(int index) {
    lines_.Delete(index);
    ends_.erase(ends_.begin() + index);
}

bool LoadTextFile(platform::FileSystem& files, const std::string& path, TextFileLines& lines) {
    std::string bytes;
    if (files.ReadFile(path, bytes) != platform::kErrorSuccess) return false;
    lines = TextFileLines(bytes);
    return true;
}

bool SaveTextFile(platform::FileSystem& files, const std::string& path, const TextFileLines& lines) {
    return SafeSave(files, path, lines.Bytes());
}

bool SafeSave(platform::FileSystem& files, const std::string& path, const std::string& bytes) {
    if (path.empty()) return false;
    const std::string temporary = path + ".orvik-new";
    // Must be read before the replacement, because afterwards the path names the new file.
    const std::uint32_t attributes = files.GetAttributes(path);
    if (files.WriteFile(temporary, bytes) != platform::kErrorSuccess) {
        files.DeleteFile(temporary);
        return false;
    }
    if (files.ReplaceFile(temporary, path) != platform::kErrorSuccess) {
        files.DeleteFile(temporary);
        return false;
    }
    if (attributes != platform::kInvalidAttributes && (attributes & kKeptAttributes) != 0)
        files.SetAttributes(path, attributes & ~platform::kAttrDirectory);
    return true;
}

}  // namespace orvik
