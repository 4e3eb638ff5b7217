#include "steps/SameFolder.h"

#include <vector>

#include "common/Text.h"

namespace orvik {

namespace {

// The parts after the root: the root is "X:" or, for a network path, "\\server\share".
struct SplitPath {
    std::string root;
    std::vector<std::string> parts;

    std::string Text(size_t count) const {
        std::string text = root;
        for (size_t i = 0; i < count && i < parts.size(); ++i) text += "\\" + parts[i];
        return text;
    }
};

SplitPath Split(const std::string& key) {
    SplitPath split;
    size_t rootParts = 0;
    std::string rest = key;
    if (rest.rfind("\\\\?\\UNC\\", 0) == 0)
        rest = "\\\\" + rest.substr(8);  // extended forms name the same path
    else if (rest.rfind("\\\\?\\", 0) == 0)
        rest = rest.substr(4);
    if (rest.rfind("\\\\", 0) == 0) {
        split.root = "\\";
        rest = rest.substr(1);
        rootParts = 2;  // server and share
    }
    size_t start = 0;
    std::vector<std::string> pieces;
    while (start <= rest.size()) {
        const size_t end = rest.find('\\', start);
        pieces.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (rootParts == 0 && !pieces.empty()) {
        split.root = pieces.front();  // "C:" (or whatever a relative text begins with)
        pieces.erase(pieces.begin());
    } else {
        for (size_t i = 0; i < rootParts && !pieces.empty(); ++i) {
            split.root += "\\" + pieces.front();
            pieces.erase(pieces.begin());
        }
    }
    for (const std::string& piece : pieces) {
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (!split.parts.empty()) split.parts.pop_back();  // never above the root
            continue;
        }
        split.parts.push_back(piece);
    }
    return split;
}

}  // namespace

std::string FolderKey(platform::FileSystem& files, std::string_view path) {
    SplitPath split = Split(PathKey(path));
    // Windows makes short names with a "~" in them; only such parts need the
    // file system, and only the existing part of the path has long names.
    size_t lastShort = 0;
    for (size_t i = 0; i < split.parts.size(); ++i)
        if (split.parts[i].find('~') != std::string::npos) lastShort = i + 1;
    for (size_t count = lastShort; count > 0; --count) {
        const std::string longName = files.LongPathName(split.Text(count));
        if (longName.empty()) continue;
        std::string text = longName;
        for (size_t i = count; i < split.parts.size(); ++i) text += "\\" + split.parts[i];
        split = Split(PathKey(text));
        break;
    }
    return split.Text(split.parts.size());
}

bool SameFolder(platform::FileSystem& files, std::string_view a, std::string_view b) {
    return FolderKey(files, a) == FolderKey(files, b);
}

bool KeyWithin(const std::string& pathKey, const std::string& folderKey) {
    if (folderKey.empty() || pathKey.size() < folderKey.size()) return false;
    if (pathKey.compare(0, folderKey.size(), folderKey) != 0) return false;
    return pathKey.size() == folderKey.size() || pathKey[folderKey.size()] == '\\';
}

bool FolderWithin(platform::FileSystem& files, std::string_view path, std::string_view folder) {
    return KeyWithin(FolderKey(files, path), FolderKey(files, folder));
}

}  // namespace orvik
