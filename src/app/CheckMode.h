// "Setup.exe /CHECK [options] [folder]": the distribution checker run by the
// setup program itself, on the machine it will install on. Prints its report
// to the console it was started from (or to the output handle it was given)
// and ends with the checker's exit code; shows no window.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Win32Platform.h"

namespace orvik::app {

// Whether the first argument is "/CHECK" (any letter case).
bool IsCheckMode(const std::vector<std::string>& arguments);
// Arguments after "/CHECK"; the folder defaults to the program's own.
int RunCheckMode(platform::win32::Win32Platform& real, const std::vector<std::string>& arguments);

}  // namespace orvik::app
