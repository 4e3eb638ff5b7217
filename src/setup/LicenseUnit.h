// The licence step that ends the start-up outside remove mode: "license.rtf",
// else "license.txt", beside the program is shown in the licence dialog and must
// be accepted. No licence file means no licence step; a licence file that exists
// but cannot be read is reported and nobody accepts what they could not read.
#pragma once

#include <functional>
#include <string>

#include "platform/Platform.h"

namespace orvik {

enum class LicenseOutcome { NoLicence, Accepted, Declined, Unreadable };

// Shows the licence text (rich text shown formatted, anything else as plain
// text) modally; true when the user chose "I Agree".
using LicenseDialog = std::function<bool(const std::string& path, const std::string& bytes)>;

// The licence file beside the program, or empty when there is none.
std::string FindLicenseFile(platform::Platform& platform);

// Finds, reads and shows the licence. Without a dialog (a caller with no
// screen) a readable licence counts as accepted.
LicenseOutcome ShowLicense(platform::Platform& platform, const LicenseDialog& dialog);
// The same for a licence file found elsewhere (empty path: no licence).
LicenseOutcome ShowLicenseFile(platform::Platform& platform, const std::string& path, const LicenseDialog& dialog);

}  // namespace orvik
