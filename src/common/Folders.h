// Making a folder together with its missing parents, for the install log and the
// add-on installer alike.
#pragma once

#include <string>

#include "platform/FileSystem.h"

namespace orvik {

// Creates the folder and any missing parents, outermost first, and stops at the
// first that cannot be made; true when the folder exists afterwards. A drive
// ("C:") is never made: the system tells whether it exists.
bool ForceFolders(platform::FileSystem& files, const std::string& path);

}  // namespace orvik
