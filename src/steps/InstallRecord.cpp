/*
 * Decides whether there is an installation to remove and carries the name of its log section
 * through the uninstall command. SectionArgument joins the two names into the argument, and
 * ParseSectionArgument checks such a value and splits it again at its last backslash.
 */
#include "steps/InstallRecord.h"

#include "common/Text.h"

namespace orvik {

bool HasInstallRecord(InstallLog& log) {
    const LogContents contents = log.ReadLog();
    return !contents.Complete || !contents.Entries.empty() || !contents.Values.empty();
}

// "Orvik" and "EnglishD12" give /SECTION="Orvik\EnglishD12". The parser does not strip the quotes,
// so its value must arrive without them.
std::string SectionArgument(const std::string& registrySection, const std::string& choicesSection) {
    const std::string section = registrySection.empty() ? choicesSection : registrySection + "\\" + choicesSection;
    return std::string(kSectionArgument) + "\"" + section + "\"";
}

std::optional<NamedSection> ParseSectionArgument(const std::string& value) {
    const std::string section = Trim(value);
    if (section.empty() || section.front() == '\\' || section.back() == '\\') return std::nullopt;
    // Each part is one key name: no empty part, none of "." or "..".
    size_t start = 0;
    // For "A\B" the parts start at 0 and 2; the last one ends at the size, 3, which moves start to
    // 4 and ends the loop. A doubled backslash shows up as an empty part.
    while (start <= section.size()) {
        size_t end = section.find('\\', start);
        if (end == std::string::npos) end = section.size();
        const std::string part = section.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        start = end + 1;
    }
    const size_t last = section.rfind('\\');
    if (last == std::string::npos) return NamedSection{"", section};
    // RegistrySection may itself be nested, the choices section is one key name: "A\B\C" gives
    // "A\B" and "C".
    return NamedSection{section.substr(0, last), section.substr(last + 1)};
}

std::string NoInstallRecordText(const std::string& installName, const std::string& logKey) {
    return "Setup found no record of the installation of " + installName +
           " for this Windows user.\r\nIt looks for the record in HKEY_CURRENT_USER\\" + logKey +
           ". Nothing has been removed.";
}

}  // namespace orvik
