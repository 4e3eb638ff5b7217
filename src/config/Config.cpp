/*
 * Loads the setup configuration into a list of lines and interprets those lines on demand.
 * LoadConfig fills the list, which the other readers take as const, so it has to run first.
 * Sections are found by a single forward walk, while the target IDE is read from two global values
 * and reduced to one number, with 0 standing for an undecodable version.
 */
#include "config/Config.h"

#include <array>
#include <utility>

#include "common/Text.h"
#include "platform/Registry.h"

namespace orvik {

std::string ConfigFilePath(const std::string& programPath) { return ChangeFileExt(programPath, ".ini"); }

ConfigLoadResult LoadConfig(platform::FileSystem& files, platform::Shell& shell, const std::string& path,
                            StringList& config) {
    // Cleared before the read, so that a failed load cannot leave entries of an earlier file
    // behind.
    config.Clear();
    ConfigLoadResult result;
    std::string bytes;
    const long error = files.ReadFile(path, bytes);
    if (error != platform::kErrorSuccess) {
        result.error = error;
        // Same wording as the toolkit's failed-open message.
        const std::string reason = Trim(shell.ErrorText(error));
        result.message = "Cannot open file \"" + path + "\"." + (reason.empty() ? "" : " " + reason);
        return result;
    }
    config.SetText(bytes);
    result.ok = true;
    return result;
}

void ForEachSectionLine(const StringList& config, std::string_view header,
                        const std::function<void(const SectionLine&)>& visit) {
    bool inside = false;
    for (int i = 0; i < config.Count(); ++i) {
        const std::string line = Trim(config.Get(i));
        if (line.empty()) continue;
        if (line[0] == '[') {
            // Every line starting with "[" ends the current section, and the whole trimmed line
            // must equal the header: "[register]" matches "[REGISTER]", but "[register] x" does
            // not.
            inside = UpperAscii(line) == header;
            continue;
        }
        if (!inside) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        SectionLine entry;
        // Cutting at the first "=" leaves later ones in the value: " Path = a=b" gives the key
        // "PATH" and the value "a=b".
        entry.Key = UpperAscii(Trim(std::string_view(line).substr(0, equals)));
        entry.Value = Trim(std::string_view(line).substr(equals + 1));
        entry.Index = i;
        visit(entry);
    }
}

std::vector<SectionLine> SectionLines(const StringList& config, std::string_view header) {
    std::vector<SectionLine> lines;
    ForEachSectionLine(config, header, [&lines](const SectionLine& line) { lines.push_back(line); });
    return lines;
}

// With no blank in the text, as in "Delphi", the first word is the whole text and the version text
// is empty, which later decodes to 0.
LanguageParts SplitLanguage(const std::string& language) {
    return {TextBefore(language, " "), TextAfter(language, " ")};
}

bool VersionTextNumber(const std::string& versionText, int& number) {
    // "XE6" is 2086: no version text maps to 2085.
    static const std::array<std::pair<const char*, int>, 15> kTable{{
        {"XE", 2080},
        {"XE2", 2081},
        {"XE3", 2082},
        {"XE4", 2083},
        {"XE5", 2084},
        {"XE6", 2086},
        {"XE7", 2087},
        {"XE8", 2088},
        {"10", 2089},
        {"11", 2090},
        {"12", 2091},
        {"13", 2092},
        {"14", 2093},
        {"15", 2094},
        {"16", 2095},
    }};
    for (const auto& [text, value] : kTable) {
        if (versionText == text) {
            number = value;
            return true;
        }
    }
    return false;
}

int DecodeVersionNumber(const std::string& languageVersion, const std::string& versionText) {
    int number = 0;
    // A "LanguageVersion" that is present but not a number gives 0; it does not fall back to the
    // version text.
    if (!languageVersion.empty()) return TryStrToInt(languageVersion, number) ? number : 0;
    // The table has to come before the plain conversion: "10" must become 2089, not 10. "2009" is
    // not in the table and so converts to 2009.
    if (VersionTextNumber(versionText, number)) return number;
    return TryStrToInt(versionText, number) ? number : 0;
}

IdeSelection ReadIdeSelection(const StringList& config) {
    IdeSelection selection;
    selection.LanguageText = config.Value("Language");
    const std::string languageVersion = config.Value("LanguageVersion");
    const LanguageParts parts = SplitLanguage(selection.LanguageText);
    selection.LanguageName = parts.FirstWord;
    selection.VersionCode = DecodeVersionNumber(languageVersion, parts.VersionText);
    selection.VersionGiven = !languageVersion.empty();
    return selection;
}

}  // namespace orvik
