// One Setup works for the user at a time: any mode, any distribution, one IDE
// or several. Whoever runs the work holds the claim from before its first
// change to after its last.
#pragma once

#include <memory>

#include "platform/Platform.h"

namespace orvik {

// The name every Setup of this program claims for the Windows user while it installs or removes,
// whatever its distribution.
inline constexpr const char* kRunClaimName = "OrvikSetup.Run";

// The run's claim; when another Setup holds it, none, after saying "Setup is already running."
std::unique_ptr<platform::UserClaim> ClaimRunOrSaySo(platform::Platform& platform);

}  // namespace orvik
