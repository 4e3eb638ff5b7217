#include "ide/Profiles.h"

#include "common/Text.h"

namespace orvik {

namespace {

using platform::KeyAccess;
using platform::RootKey;

std::vector<std::string> SubKeysOf(platform::RegistryA& registry, const std::string& key) {
    std::vector<std::string> names;
    platform::RegKey handle;
    if (registry.OpenKey(RootKey::CurrentUser, key, KeyAccess::Read, handle) != platform::kErrorSuccess || !handle)
        return names;
    std::string name;
    for (std::uint32_t index = 0; registry.EnumKey(*handle, index, name) == platform::kErrorSuccess; ++index)
        names.push_back(name);
    return names;
}

bool KeyExists(platform::RegistryA& registry, const std::string& key) {
    platform::RegKey handle;
    return registry.OpenKey(RootKey::CurrentUser, key, KeyAccess::Read, handle) == platform::kErrorSuccess;
}

}  // namespace

std::vector<std::string> FindProfiles(platform::RegistryA& registry, const std::string& vendor,
                                      const std::string& versionKey) {
    std::vector<std::string> profiles;
    const std::string vendorKey = "Software\\" + vendor;
    for (const std::string& name : SubKeysOf(registry, vendorKey)) {
        if (SameTextAscii(name, "BDS")) continue;
        const std::string settings = vendorKey + "\\" + name + "\\" + versionKey;
        // Other products of the vendor keep keys here too: only the IDE's settings make a profile.
        if (KeyExists(registry, settings + "\\Library") || KeyExists(registry, settings + "\\Known Packages"))
            profiles.push_back(name);
    }
    return profiles;
}

std::string MatchProfile(const std::vector<std::string>& profiles, const std::string& name) {
    if (SameTextAscii(Trim(name), "BDS")) return "BDS";
    for (const std::string& profile : profiles)
        if (SameTextAscii(profile, Trim(name))) return profile;
    return {};
}

}  // namespace orvik
