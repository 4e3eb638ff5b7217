#include "addon/AddOnPaths.h"

#include <string>

#include "common/Text.h"

namespace orvik::addon {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Upper-cased (a to z) with every "/" as "\".
std::string Comparable(std::string_view path) {
    std::string text = UpperAscii(path);
    for (char& c : text)
        if (c == '/') c = '\\';
    return text;
}

}  // namespace

bool HasDotPart(std::string_view path) {
    size_t start = 0;
    // The bound includes path.size(), where substr still gives an empty part that does not count.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part.find_first_not_of(". ") == std::string_view::npos) return true;
        start = end + 1;
    }
    return false;
}

bool IsDeviceName(std::string_view name) {
    // The cut at the first dot comes before the blanks go, so "con .tar.gz" becomes "CON " and
    // then "CON".
    std::string base = UpperAscii(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

bool IsFullPath(std::string_view path) {
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && IsSeparator(path[2]);
    const bool share = path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]) &&
                       path[2] != '?' && path[2] != '.';
    if (!drive && !share) return false;
    const size_t rest = 2;  // past "C:" or "\\"
    for (size_t i = rest; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (c < 32 || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') return false;
    }
    return !HasDotPart(path);
}

bool LiesBelow(std::string_view path, std::string_view folder) {
    if (!IsFullPath(path) || !IsFullPath(folder)) return false;
    // The closing "\" keeps "C:\Apple\x" from lying below "C:\App".
    const std::string inside = AddBackslash(Comparable(folder));
    const std::string text = Comparable(path);
    return text.size() > inside.size() && text.compare(0, inside.size(), inside) == 0;
}

bool LiesInOrBelow(std::string_view path, std::string_view folder) {
    if (LiesBelow(path, folder)) return true;
    return IsFullPath(path) && IsFullPath(folder) &&
           RemoveBackslash(Comparable(path)) == RemoveBackslash(Comparable(folder));
}

}  // namespace orvik::addon
