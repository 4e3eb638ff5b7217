// The distribution checker: reads a distribution folder (Setup.ini, the source
// sub-folders, the licence, the add-on script) the way Setup.exe will read it on
// a customer's machine and reports what would go wrong there. It reads only;
// it changes nothing. Portable: files through the FileSystem seam, and the
// registry only to say whether the IDE is installed on this machine.
#pragma once

#include <string>

#include "checker/Finding.h"
#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/Shell.h"

namespace orvik::checker {

struct CheckOptions {
    std::string Folder;                    // the distribution folder, as the file system takes it
    std::string ConfigName = "Setup.ini";  // the setup program's name with ".ini"
    std::string PreviousConfig;            // optional: the last release's Setup.ini (a path), to compare names
    // Set where the registry is the real one (Setup.exe /CHECK): the findings then
    // also say whether the IDE is installed here and where.
    platform::RegistryA* Registry = nullptr;
    // With them (Setup.exe /CHECK) the findings also say what the IDE here
    // would not load: a package it keeps disabled, a package folder off its PATH.
    platform::RegistryW* WideRegistry = nullptr;
    platform::Shell* Shell = nullptr;
    // The /PROFILE= the installation will be given: whether the IDE here has it.
    std::string Profile;
};

Findings CheckDistribution(platform::FileSystem& files, const CheckOptions& options);

}  // namespace orvik::checker
