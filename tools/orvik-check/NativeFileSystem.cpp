/*
 * Answers read-only file queries in the installer's path form on top of std::filesystem. Each
 * query first passes its path through Resolve, which walks it name by name and yields the spelling
 * found on disk, or nothing when a name is missing. List also splits off the last part of its
 * pattern as a mask and filters the folder's entries through MatchesMask. Filesystem errors go
 * into error_code objects and come back as the platform's codes, as false or as invalid
 * attributes. No state is kept between calls, so each one sees the disk as it is then.
 */
#include "NativeFileSystem.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "common/Text.h"

namespace orvik::tools {

namespace fs = std::filesystem;

namespace {

// The installer's path with "\" and "/" as separators, each name found ignoring
// letter case where the exact spelling does not exist.
std::optional<fs::path> Resolve(const std::string& path) {
    std::string text = path;
    for (char& c : text)
        if (c == '\\') c = '/';
    if (text.empty()) return std::nullopt;
    fs::path resolved = text.front() == '/' ? fs::path("/") : fs::path();
    std::error_code error;
    size_t start = text.front() == '/' ? 1 : 0;
    // "<=" lets the last name through: for "a/b" end is 3, start becomes 4 and the loop stops. A
    // trailing or doubled separator only gives an empty name, which is skipped.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('/', start), text.size());
        const std::string name = text.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (resolved.empty() && name.size() == 2 && name[1] == ':') {  // a drive: "C:" alone means its current folder
            resolved = name + "/";
            continue;
        }
        // The exact spelling wins, so where two names differ only in case, the folder is searched
        // only if neither is spelled as asked. ".." is appended without a lookup.
        fs::path exact = resolved / name;
        if (name == ".." || fs::exists(exact, error)) {
            resolved = exact;
            continue;
        }
        bool found = false;
        const fs::path parent = resolved.empty() ? fs::path(".") : resolved;
        // A parent that cannot be read ends the loop through error, and the name then counts as
        // missing.
        for (fs::directory_iterator it(parent, error), done; !error && it != done; it.increment(error)) {
            if (SameTextAscii(it->path().filename().string(), name)) {
                resolved /= it->path().filename();
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return resolved.empty() ? fs::path(".") : resolved;
}

bool Match(const char* name, const char* mask) {
    for (; *mask != '\0'; ++mask, ++name) {
        if (*mask == '*') {
            // Tries the rest of the mask at each later position, the empty end included: for
            // "Setup.ini" and "*.INI" it succeeds once rest reaches ".ini".
            for (const char* rest = name;; ++rest) {
                if (Match(rest, mask + 1)) return true;
                if (*rest == '\0') return false;
            }
        }
        if (*name == '\0') return false;
        if (*mask != '?' && UpperAscii(std::string(1, *mask)) != UpperAscii(std::string(1, *name))) return false;
    }
    return *name == '\0';
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
    // Without this shortcut "*.*" would demand a dot and miss a name such as "README".
    if (mask == "*.*" || mask == "*") return true;
    return Match(name.c_str(), mask.c_str());
}

long NativeFileSystem::List(const std::string& pattern, std::vector<platform::FindEntry>& entries) {
    entries.clear();
    const size_t separator = pattern.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? "." : pattern.substr(0, separator);
    const std::string mask = separator == std::string::npos ? pattern : pattern.substr(separator + 1);
    // An empty folder part means the separator was the pattern's first character, as in "\*.txt",
    // so the root is listed.
    const std::optional<fs::path> resolved = Resolve(folder.empty() ? "/" : folder);
    std::error_code error;
    // A missing folder is success with no entries, not an error; FolderExists tells it from an
    // empty one.
    if (!resolved || !fs::is_directory(*resolved, error)) return platform::kErrorSuccess;
    for (const char* dot : {".", ".."})
        if (MatchesMask(dot, mask)) entries.push_back({dot, platform::kAttrDirectory, 0, 0});
    for (fs::directory_iterator it(*resolved, error), done; !error && it != done; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!MatchesMask(name, mask)) continue;
        platform::FindEntry entry;
        entry.name = name;
        const bool folderEntry = it->is_directory(error);
        entry.attributes = folderEntry ? platform::kAttrDirectory : platform::kAttrArchive;
        if (!folderEntry) entry.size = it->file_size(error);
        entries.push_back(entry);
    }
    // After a failure midway, the entries read so far stay in the list beside the error code.
    return error ? platform::kErrorAccessDenied : platform::kErrorSuccess;
}

bool NativeFileSystem::FileExists(const std::string& path) {
    std::error_code error;
    const std::optional<fs::path> resolved = Resolve(path);
    return resolved && fs::is_regular_file(*resolved, error);
}

bool NativeFileSystem::FolderExists(const std::string& path) {
    std::error_code error;
    const std::optional<fs::path> resolved = Resolve(path);
    return resolved && fs::is_directory(*resolved, error);
}

std::uint32_t NativeFileSystem::GetAttributes(const std::string& path) {
    std::error_code error;
    const std::optional<fs::path> resolved = Resolve(path);
    if (!resolved || !fs::exists(*resolved, error)) return platform::kInvalidAttributes;
    // Only these two values are reported for an existing path; read-only or hidden flags do not
    // show.
    return fs::is_directory(*resolved, error) ? platform::kAttrDirectory : platform::kAttrArchive;
}

long NativeFileSystem::ReadFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    std::error_code error;
    const std::optional<fs::path> resolved = Resolve(path);
    if (!resolved || !fs::is_regular_file(*resolved, error)) return platform::kErrorFileNotFound;
    // Binary mode keeps CR LF pairs as they are stored, on Windows too.
    std::ifstream in(*resolved, std::ios::binary);
    if (!in) return platform::kErrorAccessDenied;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? platform::kErrorAccessDenied : platform::kErrorSuccess;
}

}  // namespace orvik::tools
