// The setup configuration file: Setup.ini beside Setup.exe, read once into
// `Config` (one entry per line). Global keys are found with Config.Value(Name);
// the "[REGISTER]" and "[DELETE]" sections are walked with ForEachSectionLine.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/StringList.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"

namespace orvik {

// The program's path with its extension replaced by ".ini".
std::string ConfigFilePath(const std::string& programPath);

struct ConfigLoadResult {
    bool ok = false;
    long error = 0;       // Win32 error code of the failed read, 0 on success
    std::string message;  // for the user: names the path and the system's reason
};

// Reads the file into config (replacing what it held). Every line end is
// honoured, nothing is trimmed and a byte-order mark stays in the first line.
// On failure config is left empty.
ConfigLoadResult LoadConfig(platform::FileSystem& files, platform::Shell& shell, const std::string& path,
                            StringList& config);

inline constexpr std::string_view kRegisterSection = "[REGISTER]";
inline constexpr std::string_view kDeleteSection = "[DELETE]";

// One "Key=Value" line inside a section.
struct SectionLine {
    std::string Key;    // trimmed, upper-cased
    std::string Value;  // trimmed, may itself hold "="
    int Index = 0;      // line index in Config
};

// Visits every "Key=Value" line of every occurrence of the section whose header
// is `header` (upper case, brackets included), in file order. Keys the caller
// does not know are the caller's to ignore.
void ForEachSectionLine(const StringList& config, std::string_view header,
                        const std::function<void(const SectionLine&)>& visit);
std::vector<SectionLine> SectionLines(const StringList& config, std::string_view header);

// "Language" split at its first blank: "Delphi XE7" -> "Delphi" and "XE7".
struct LanguageParts {
    std::string FirstWord;
    std::string VersionText;
};
LanguageParts SplitLanguage(const std::string& language);

// The number of an XE-style version text ("XE" .. "XE8", "10" .. "16"), exact
// and case-sensitive; false when the text is not in the table.
bool VersionTextNumber(const std::string& versionText, int& number);

// The IDE version number: "LanguageVersion" when not empty, else the version
// text through the table, else the version text converted; 0 when nothing converts.
int DecodeVersionNumber(const std::string& languageVersion, const std::string& versionText);

// Everything the configuration says about the target IDE, as the IDE model's
// constructor takes it.
struct IdeSelection {
    std::string LanguageName;   // first word of "Language"
    int VersionCode = 0;        // decoded number
    std::string LanguageText;   // the whole "Language" value
    bool VersionGiven = false;  // "LanguageVersion" was not empty
};
IdeSelection ReadIdeSelection(const StringList& config);

}  // namespace orvik
