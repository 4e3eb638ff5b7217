// Whether there is a record of an installation to remove, and where the
// removal finds it. The uninstall command names the log's section itself, so
// that a Setup.ini changed after the installation (another RegistrySection,
// Language or Component) cannot point the removal at another log, or at none.
#pragma once

#include <optional>
#include <string>

#include "steps/InstallLog.h"

namespace orvik {

// True when the log section holds anything, or could not be listed whole (a
// record that cannot be read is not "no record").
bool HasInstallRecord(InstallLog& log);

// The argument of the uninstall command that names the choices section the
// log belongs to: <RegistrySection>\<LanguageName><VersionName>, or the last
// part alone when RegistrySection is empty.
inline constexpr const char* kSectionArgument = "/SECTION=";
std::string SectionArgument(const std::string& registrySection, const std::string& choicesSection);

// The two parts of a section argument's value; nothing for a value that is no
// such section (empty, or a part that would climb out of the program's key).
struct NamedSection {
    std::string RegistrySection;
    std::string ChoicesSection;
};
std::optional<NamedSection> ParseSectionArgument(const std::string& value);

// What a removal without a record says: that there is none, and where it was looked for.
std::string NoInstallRecordText(const std::string& installName, const std::string& logKey);

}  // namespace orvik
