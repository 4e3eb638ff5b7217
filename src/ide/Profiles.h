// The IDE's profiles: "bds.exe -r<Name>" starts the IDE with its user settings
// under HKCU\Software\<vendor>\<Name>\<version> instead of ...\BDS\<version>.
// Developers keep such profiles for other library sets and for build tests.
#pragma once

#include <string>
#include <vector>

#include "platform/Registry.h"

namespace orvik {

// The profiles of one IDE version: the keys HKCU\Software\<vendor>\<Name>\<versionKey>
// (Name other than BDS) that hold the IDE's settings (a "Library" or "Known
// Packages" subkey), by name as the registry lists them.
std::vector<std::string> FindProfiles(platform::RegistryA& registry, const std::string& vendor,
                                      const std::string& versionKey);

// The profile of that list a name means (any letter case), as the registry
// spells it; "BDS" for the default one; empty when none.
std::string MatchProfile(const std::vector<std::string>& profiles, const std::string& name);

}  // namespace orvik
