// The message shown when the IDE the configuration names is not on this
// machine: what was looked for, and which IDEs are here instead.
#pragma once

#include <string>
#include <vector>

#include "ide/IdeCatalog.h"

namespace orvik {

class TComponentInstall;

// True when the IDE cannot take an installation: no "RootDir", or a root
// folder that does not exist (an IDE removed without its registry keys).
bool IdeMissing(const TComponentInstall& ide, bool rootFolderExists);

// language and languageVersion as written in the configuration.
std::string MissingIdeMessage(const std::string& language, const std::string& languageVersion,
                              const TComponentInstall& ide, const std::vector<InstalledIde>& installed);

}  // namespace orvik
