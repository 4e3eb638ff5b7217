// The PATH of the IDE's process. A design package loads the runtime packages it
// needs through that PATH. The IDE's installer puts its own Bpl folders on the
// system PATH; a package folder the user chose elsewhere is not there, and the
// IDE says "Can't load package ... The specified module could not be found" at
// every start. The IDE keeps its own override of the PATH among its
// Environment Variables (value "PATH", written like "C:\MyBpl;$(PATH)"; the
// 64-bit IDE its own under "Environment Variables x64"): a folder missing from
// what the IDE will see goes in front of that override, never on the user's or
// the machine's PATH.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "steps/SetupSession.h"

namespace orvik {

class TComponentInstall;

inline constexpr char kIdeVariablesKey[] = "\\Environment Variables";
inline constexpr char kIdeVariables64Key[] = "\\Environment Variables x64";
inline constexpr char kIdePathValue[] = "PATH";
// Where Windows keeps the PATH a new process inherits.
inline constexpr char kMachineEnvironmentKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr char kUserEnvironmentKey[] = "Environment";

// How the override stood before an entry was put in front of it.
enum class IdePathBefore {
    NoKey,    // not even the key was there: it was made
    NoValue,  // the key was there, the value not
    Value,    // the value was there: the entry went in front of the user's text
};
struct IdePathRecord {
    IdePathBefore Before = IdePathBefore::Value;
    std::string Folder;  // the entry, in the code page of the log
};
// The log's text, "key|folder", "value|folder" or "text|folder", and back.
std::string FormatIdePathRecord(const IdePathRecord& record);
std::optional<IdePathRecord> ParseIdePathRecord(const std::string& text);

// The folders on the PATH the IDE (the 64-bit one when x64) will see, in UTF-8,
// each trimmed and without a trailing "\": its override where it has one, with
// $(PATH) standing for the inherited PATH; else the machine's and the user's
// PATH from the registry. %NAME% and $(NAME) are expanded from the IDE's
// folders and the environment.
std::vector<std::string> IdeProcessPath(const TComponentInstall& ide, platform::Shell& shell, bool x64);
// Whether Folder (code page, may hold an IDE macro) is among them.
bool OnIdePath(const TComponentInstall& ide, platform::Shell& shell, const std::string& folder, bool x64);
// Whether the 64-bit IDE keeps an override key of its own; only then is one
// written for it.
bool HasIde64Variables(const TComponentInstall& ide);

// Puts Folder in front of the IDE's PATH override unless the IDE will see it
// already, recorded in the log first (the 32-bit IDE's key is made when it is
// missing; the 64-bit IDE's only where it exists). True when it was added.
bool AddToIdePath(SetupSession& session, const std::string& folder, bool x64);

// Takes the recorded entry out of the override again (the first entry that
// names the folder), and the value, and the key, where they were not there
// before and nothing else is in them now. The rest of the user's text stays as
// it stands. True when the entry is gone.
bool RemoveFromIdePath(SetupSession& session, const std::string& recordText, bool x64);

// The finish page's word about an added entry.
std::string IdePathAddedText(const std::string& folder, bool x64);

}  // namespace orvik
