// The installed unit and source folders on the IDE's paths: the Units folder on
// the Win32 and Win64 library search paths and the C++ Win64 include path, the
// Source folder on the browsing path. What was added is recorded in the install
// log so that the removal takes exactly that out again.
#pragma once

#include <string>

#include "steps/InstallLog.h"
#include "steps/SetupSession.h"

namespace orvik {

// The Win64 form of a library folder: the folder followed by "\Win64".
std::string Win64FolderFor(const std::string& folder);

// Adds Folder (as typed, one trailing "\" dropped) to the Win32 library path and
// its Win64 form to the Win64 library path unless the Win32 path holds it
// already (compared ignoring case); then records it in SearchPath. Adds the
// Win64 form to the C++ Win64 include path when that path does not hold it yet,
// and records it in IncludePath64 once the IDE really keeps it. True when
// Folder was on the library path already. An empty Folder changes nothing.
bool AddSearchPath(SetupSession& session, const std::string& folder);

// Adds Folder to the browsing path unless it is there already, and records it
// in BrowsePath. True when it was there already.
bool AddBrowsingPath(SetupSession& session, const std::string& folder);

}  // namespace orvik
