// Carrying out the configuration's "[REGISTER]" section after the files are
// copied: components onto a palette page, design-time packages into Known
// Packages, help files into the OpenHelp files of IDEs before BDS. Only what
// was really written is logged and reported as done; one finish-page paragraph
// per package and help line, in the section's order.
#pragma once

#include <string>

#include "steps/SetupSession.h"

namespace orvik {

// The finish-page texts.
std::string PackageInstalledText(const std::string& fileName);  // "Package X Installed"
std::string PackageFailedText(const std::string& value);        // "Failed to install package V"
std::string HelpRegisteredText(const std::string& helpFile);    // "Helpfile X registered"
std::string HelpFailedText(const std::string& helpFile);        // "Failed to register helpfile X !!"
inline constexpr const char* kNoPackagesText = "No Packages installed";
inline constexpr const char* kNoHelpText = "No Help installed";

// The palette page the components go to: the palette box's text (trimmed), else
// the configuration's "DefaultPalette", else "Quarry".
std::string RegisterPage(const SetupSession& session);

// True when every PACKAGE and HELP line did what it says (a section without
// such lines included); false when one of them failed.
bool RegisterListed(SetupSession& session);

}  // namespace orvik
