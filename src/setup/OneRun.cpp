/*
 * Claims the run for the user through the shell and turns a refusal into an error box and an empty
 * pointer.
 */
#include "setup/OneRun.h"

namespace orvik {

std::unique_ptr<platform::UserClaim> ClaimRunOrSaySo(platform::Platform& platform) {
    auto claim = platform.shell.ClaimForUser(kRunClaimName);
    if (!claim)
        platform.ui.ShowMessage("Setup is already running.", "Setup", platform::MessageIcon::Error,
                                platform::MessageButtons::Ok);
    return claim;
}

}  // namespace orvik
