// Setup.exe's own version: the run's log names it. res/setup.rc carries the same
// number in the program's version information (a Windows test compares them).
#pragma once

namespace orvik {

inline constexpr const char* kSetupVersion = "1.0.0.0";

}  // namespace orvik
