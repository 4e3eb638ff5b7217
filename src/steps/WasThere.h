// What was there before the installation registered it. A registration that
// was already there (the same Known Packages value, the class on the page, a
// line of the IDE's OpenHelp files naming the help file) is
// the user's or another program's: the installation records it as such and
// its removal does not undo it; a text this installation changed gets its
// earlier text back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ide/LegacyHelp.h"
#include "steps/InstallLog.h"
#include "steps/SetupSession.h"

namespace orvik {

struct ChangedFiles;

// The description (UTF-8) of the package list's value for the package
// (UTF-8), when there is one; nothing when there is none or it cannot be read.
std::optional<std::string> PackageThere(const SetupSession& session, const char* listKey, const std::string& package);

// Whether the palette page (UTF-8) holds the class's entry (UTF-8) already.
bool PaletteHolds(const SetupSession& session, const std::string& page, const std::string& className);
// Whether the palette has no page of this name (UTF-8) yet; nothing when that
// cannot be told (the page could not be read).
std::optional<bool> PalettePageMissing(const SetupSession& session, const std::string& page);
// The log's value naming the palette page (code page) the installation
// created; the removal deletes that page once it has emptied it.
inline constexpr const char* kCreatedPageValue = "CreatedPage";
// The log's value naming a page (code page) whose last entry had no ";" of its
// own, with the length of its text before the installation (UTF-8 bytes, in
// decimal) behind the name's zero: the run's first class puts a ";" after
// that entry, which the removal takes back.
inline constexpr const char* kUnendedPageValue = "UnendedPage";

// Records a page of the palette (UTF-8; Page is the same in the code page)
// whose last entry the run's class will end with a ";" (UnendedPage), before
// the class goes on it; Shared is the length another installation of the
// program records for it, whose ";" that is: this one's as well then. False
// when the page could not be read or the record not written: the class is not
// put on the page then.
bool RecordUnendedPage(SetupSession& session, const std::string& pageText, const std::string& page,
                       const std::optional<std::string>& shared);

// Gives a package that was there before its earlier description back (the
// value stays registered). True when done, or nothing is left to do: the
// value is gone or its text cannot be converted.
bool RestorePackageText(SetupSession& session, const LoggedEntry& entry, const char* listKey);

// Deletes the page the log records as created by the installation when it
// holds no entry any more. False when it could not be read or deleted.
bool RemoveCreatedPage(SetupSession& session, const LogContents& log);
// Takes the ";" the installation put after the last entry of the page the
// log records (UnendedPage) back: when the page is its earlier length and
// that ";" alone, as the removal of the installation's classes leaves it.
// False when the page could not be read or written.
bool RestorePageEnd(SetupSession& session, const LogContents& log);

// The lines of the IDE's OpenHelp files (OpenHelpFilesOf) that name the help
// file (LineNamesHelpFile), as the files hold them; read before a
// registration, the lines that were there. Files that cannot be read hold none.
std::vector<OpenHelpLine> HelpLinesNaming(const SetupSession& session, const std::string& helpFile);

// A HelpWas entry's text behind its zero: "<OpenHelp file>|<line>" (no file
// name holds "|"). Nothing when a text is no such record.
std::string HelpLineRecord(const OpenHelpLine& line);
std::optional<OpenHelpLine> ParseHelpLineRecord(const std::string& record);

// Undoes the log's help registrations: each Help entry by RemoveHelp, sparing
// the lines its help file's HelpWas entries record. A HelpWas entry is settled
// once no Help entry of its help file stays recorded. From a log listed only
// in part nothing is undone: a line that was there might not have been
// listed. A Help entry for which KeptElsewhere says true (another installation
// still needs it) is neither undone nor returned: that caller settles it.
// Every other Help and HelpWas entry with whether it is settled; what the
// removals did with changed help files is added to Changed when one is given.
std::vector<std::pair<const LoggedEntry*, bool>> RemoveLoggedHelp(
    SetupSession& session, const LogContents& log,
    const std::function<bool(const LoggedEntry&)>& keptElsewhere = nullptr, ChangedFiles* changed = nullptr);

}  // namespace orvik
