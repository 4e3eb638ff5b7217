// What one installation works on, built in one place: the IDE model, the
// program's settings store, the install log over it and the session the steps
// take. The setup window (and so WinMain) and every test world build them
// here, so that a test works on what the program works on.
#pragma once

#include <memory>
#include <string>

#include "common/SetupState.h"
#include "common/StringList.h"
#include "config/Config.h"
#include "ide/LibraryInstall.h"
#include "platform/Platform.h"
#include "settings/EasyRegistry.h"
#include "steps/InstallLog.h"
#include "steps/SetupSession.h"

namespace orvik {

// The IDE the selection names, with the state's vendor and profile; the
// platform's environment expands the IDE's own folder overrides.
std::unique_ptr<TComponentInstall> MakeIdeModel(platform::Platform& platform, const SetupState& state,
                                                const IdeSelection& ide);

// The settings store's design-time names: HKEY_CURRENT_USER\software\Marrowind\Orvik\Install
// until the configuration names the program's own section.
void DesignSettingsStore(TRegistry& store);

// What names an installation into the IDE's -r profile apart from the default
// one's: " (profile Name)" after its log section and Programs and Features
// entry; empty for the default profile.
inline std::string ProfileSuffix(const std::string& profile) {
    return profile.empty() ? std::string() : " (profile " + profile + ")";
}

// The section of an IDE's remembered choices, whose "Log" subkey is its install log.
std::string ChoicesSection(const TComponentInstall& ide, const std::string& profile);

std::unique_ptr<InstallLog> MakeInstallLog(TRegistry& store, SetupState& state, platform::FileSystem& files,
                                           const std::string& choicesSection);

// Everything together, for work without a window (the steps' test worlds): the
// IDE the selection names, the designed store, the log of the IDE's choices
// section and a session over them.
struct RunObjects {
    RunObjects(platform::Platform& platform, SetupState& state, const IdeSelection& ide, const StringList& config);

    std::unique_ptr<TComponentInstall> Install;
    TRegistry ComponentRegistry;
    std::unique_ptr<InstallLog> Log;
    SetupSession Session;
};

}  // namespace orvik
