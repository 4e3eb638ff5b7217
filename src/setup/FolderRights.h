// Whether this user may make files in a folder: asked of the file system by
// making one (and deleting it again) in the folder, or in its nearest existing
// parent when the folder is still to be made. Permissions are too many-sided
// (inherited entries, groups, shares, read-only media) to be read off a
// folder's security descriptor with any confidence; a write says it exactly.
#pragma once

#include <string>

#include "platform/FileSystem.h"

namespace orvik {

// The folder itself when it exists, else its nearest existing parent; empty when none.
std::string NearestExistingFolder(platform::FileSystem& files, const std::string& folder);

// True when a file can be made there; also when that cannot be tried without
// touching a file of someone else's (the probe's name is taken).
bool CanCreateIn(platform::FileSystem& files, const std::string& folder);

}  // namespace orvik
