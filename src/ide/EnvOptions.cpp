#include "ide/EnvOptions.h"

#include <set>
#include <string_view>

#include "common/Text.h"
#include "ide/SafeSave.h"

namespace orvik {

namespace {

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text. Otherwise replacing "&" with "&amp;" would find
    // its own "&" again and never end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The file holds entries XML-escaped; compare them as the IDE reads them.
std::string Unescape(const std::string& text) {
    if (text.find('&') == std::string::npos) return text;
    std::string result = ReplaceAll(text, "&lt;", "<");
    result = ReplaceAll(result, "&gt;", ">");
    result = ReplaceAll(result, "&quot;", "\"");
    result = ReplaceAll(result, "&apos;", "'");
    // The ampersand is undone last, so that "&amp;lt;" becomes the literal text "&lt;" and is not
    // unescaped a second time to "<".
    return ReplaceAll(result, "&amp;", "&");
}

std::string Escape(const std::string& text) {
    // The ampersand goes first here, or the "&" of a freshly written "&lt;" would itself be
    // escaped.
    std::string result = ReplaceAll(text, "&", "&amp;");
    result = ReplaceAll(result, "<", "&lt;");
    return ReplaceAll(result, ">", "&gt;");
}

// Only ASCII letters are folded, so multi-byte UTF-8 characters pass unchanged and must match
// exactly.
std::string EntryKey(const std::string& entry) { return UpperAscii(Trim(Unescape(entry))); }

// Length of the XML reference ("&amp;", "&#38;") starting at the position, or 0.
size_t ReferenceLength(const std::string& text, size_t at) {
    if (text[at] != '&') return 0;
    size_t end = at + 1;
    if (end < text.size() && text[end] == '#') ++end;
    const size_t nameStart = end;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    // A reference needs at least one name character and a closing ";". For "&amp;" the result is
    // 5; "&;" and a lone "&" give 0, so a ";" after them still separates.
    if (end == nameStart || end >= text.size() || text[end] != ';') return 0;
    return end + 1 - at;
}

// The element's entries as the IDE sees them: the ";" that ends an XML
// reference separates nothing.
std::vector<std::string> CutAtSemicolons(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (const size_t reference = ReferenceLength(text, at)) {
            // One less than the length, because the loop's own increment takes the last step past
            // the reference.
            at += reference - 1;
        } else if (text[at] == ';') {
            pieces.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    // The rest is added even when empty, so the result has at least one piece and calling back()
    // on it is valid.
    pieces.push_back(text.substr(start));
    return pieces;
}

// The first place of Text in the line that lies outside XML comments, given
// whether the line starts inside one; InComment becomes whether it ends inside one.
size_t OutsideComments(const std::string& line, const std::string& text, bool& inComment) {
    size_t found = std::string::npos;
    size_t at = 0;
    while (at <= line.size()) {
        if (inComment) {
            const size_t end = line.find("-->", at);
            if (end == std::string::npos) return found;
            inComment = false;
            at = end + 3;
            continue;
        }
        const size_t start = line.find("<!--", at);
        const size_t limit = start == std::string::npos ? line.size() : start;
        if (found == std::string::npos) {
            const size_t hit = line.find(text, at);
            if (hit != std::string::npos && hit + text.size() <= limit) found = hit;
        }
        if (start == std::string::npos) return found;
        inComment = true;
        at = start + 4;
    }
    return found;
}

}  // namespace

bool IsPlatformGroupLine(const std::string& line) {
    return line.find("<PropertyGroup") != std::string::npos && line.find("$(Platform)") != std::string::npos;
}

bool GroupNamesPlatform(const std::string& line, const std::string& platform) {
    if (platform.empty()) return false;
    // A hit inside a longer name does not settle the matter; the search goes on one character
    // further, since the whole name may still follow on the same line.
    for (size_t at = line.find(platform); at != std::string::npos; at = line.find(platform, at + 1)) {
        const size_t end = at + platform.size();
        const bool startsName = at == 0 || !IsNameChar(line[at - 1]);
        const bool endsName = end == line.size() || !IsNameChar(line[end]);
        if (startsName && endsName) return true;
    }
    return false;
}

std::string EditPathListText(const std::string& text, const StringList& add, const StringList& remove) {
    // The list's entries, each once, in their order.
    std::vector<std::string> wanted;
    std::set<std::string> wantedKeys;
    for (const std::string& entry : add.Lines()) {
        // List entries are taken as plain text and are not unescaped, unlike the pieces of the
        // file: "C:\A&B" here matches "C:\A&amp;B" there.
        const std::string key = UpperAscii(Trim(entry));
        if (!key.empty() && wantedKeys.insert(key).second) wanted.push_back(Trim(entry));
    }
    std::set<std::string> removedKeys;
    for (const std::string& entry : remove.Lines()) {
        const std::string key = UpperAscii(Trim(entry));
        if (!key.empty() && !wantedKeys.count(key)) removedKeys.insert(key);
    }

    std::vector<std::string> kept;
    std::set<std::string> present;
    // With the text "C:\A;c:\b;C:\a", adding "C:\A;C:\D" and removing "C:\B", the second piece is
    // removed, the third is dropped as a repeat of the first, and "C:\D" is appended, giving
    // "C:\A;C:\D".
    for (const std::string& piece : CutAtSemicolons(text)) {
        const std::string key = EntryKey(piece);
        if (!key.empty() && removedKeys.count(key)) continue;
        // Only repeats of wanted entries are dropped. Empty pieces and repeats of other entries
        // stay, because they are not part of the edit.
        if (!key.empty() && wantedKeys.count(key) && !present.insert(key).second) continue;
        kept.push_back(piece);
    }

    std::string result;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) result += ';';
        result += kept[i];
    }
    for (const std::string& entry : wanted) {
        if (present.count(UpperAscii(entry))) continue;
        // The ";" ending a reference ("&amp;") is no separator.
        if (!result.empty() && !CutAtSemicolons(result).back().empty()) result += ';';
        result += Escape(entry);
    }
    return result;
}

bool EditEnvOptionsLines(std::vector<std::string>& lines, const EnvOptionsEdit& edit) {
    if (edit.ElementName.empty()) return false;
    const StringList add = SplitList(edit.Paths);
    const StringList remove = SplitList(edit.RemovePaths);
    const std::string openTag = "<" + edit.ElementName + ">";
    const std::string closeTag = "</" + edit.ElementName + ">";

    bool changed = false;
    // Without a platform every occurrence counts; with one, only the elements
    // after a group line that names it, up to the next group line. Nothing
    // inside an XML comment counts: the IDE does not read it.
    bool applies = edit.Platform.empty();
    bool inComment = false;
    for (std::string& line : lines) {
        const bool commentedBefore = inComment;
        const size_t open = OutsideComments(line, openTag, inComment);
        if (!edit.Platform.empty() && IsPlatformGroupLine(line) && !commentedBefore &&
            line.find("<!--") == std::string::npos)
            applies = GroupNamesPlatform(line, edit.Platform);
        if (!applies || open == std::string::npos) continue;
        const size_t close = line.find(closeTag, open);
        if (open == std::string::npos || close == std::string::npos || close < open + openTag.size()) continue;
        const size_t textStart = open + openTag.size();
        const std::string text = line.substr(textStart, close - textStart);
        const std::string edited = EditPathListText(text, add, remove);
        if (edited == text) continue;
        line.replace(textStart, text.size(), edited);
        changed = true;
    }
    return changed;
}

std::string EnvOptionsFileName(const std::string& appData, const std::string& vendor, const std::string& versionKey,
                               const std::string& product) {
    if (appData.empty()) return {};
    return AddBackslash(appData) + vendor + "\\" + product + "\\" + versionKey + "\\EnvOptions.proj";
}

bool UpdateEnvOptions(platform::FileSystem& files, platform::Shell& shell, const std::string& vendor,
                      const std::string& versionKey, const EnvOptionsEdit& edit, const std::string& product,
                      bool* failed) {
    const std::string fileName = EnvOptionsFileName(shell.GetEnv("APPDATA"), vendor, versionKey, product);
    if (failed) *failed = false;
    if (fileName.empty() || !files.FileExists(fileName)) return false;
    TextFileLines lines;
    if (!LoadTextFile(files, fileName, lines)) {
        if (failed) *failed = true;
        return false;
    }
    if (!EditEnvOptionsLines(lines.Lines(), edit)) return false;
    const bool saved = SaveTextFile(files, fileName, lines);
    if (failed) *failed = !saved;
    return saved;
}

}  // namespace orvik
