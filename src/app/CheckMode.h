// "Setup.exe /CHECK [options] [folder]": the distribution checker run by the
// setup program itself, on the machine it will install on. Prints its report
// to the console it was started from (or to the output handle it was given)
// and ends with the checker's exit code; shows no window.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Win32Platform.h"
#include "setup/RunLog.h"

namespace orvik::app {

// The checker's arguments (the command line's words that are not Setup's own);
// the folder defaults to the program's own. The report also goes to the run's
// log when there is one.
// profile: the /PROFILE= given with /CHECK, which the findings then say the IDE has or lacks.
int RunCheckMode(platform::win32::Win32Platform& real, const std::vector<std::string>& arguments, RunLog* log,
                 const std::string& profile = {});

}  // namespace orvik::app
