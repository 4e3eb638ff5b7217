// The installation steps over the real Win32 platform, in a registry sandbox:
// the IDE model of one IDE, the settings store and install log of the
// program's own key, and the session the steps take. Fixtures derive from it
// and use the members by name.
#pragma once

#include <memory>
#include <string>

#include "common/SetupState.h"
#include "common/StringList.h"
#include "ide/LibraryInstall.h"
#include "platform/win32/Win32Platform.h"
#include "settings/EasyRegistry.h"
#include "steps/InstallLog.h"
#include "steps/SetupSession.h"
#include "win/Sandbox.h"

namespace orvik::wintest {

struct StepsSession {
    // The IDE model of Language / Version (BDS registry version, or with
    // versionGiven false the version as the configuration names it: 7 for
    // Delphi 7) / VersionName, and a session installing InstallName from SetupDir.
    void OpenSession(const char* language, int version, const char* versionName, const std::string& installName,
                     const std::string& setupDir, bool versionGiven = true) {
        install =
            std::make_unique<TComponentInstall>(platform.Get(), state, language, version, versionName, versionGiven);
        registry = std::make_unique<TRegistry>(platform.Get());
        registry->SetCompanyName("Marrowind");
        registry->SetProductName("Orvik\\Install");
        log = std::make_unique<InstallLog>(*registry, state, platform.Get().files,
                                           install->LanguageName + install->VersionName);
        session = std::make_unique<SetupSession>(platform.Get(), state, *install, *registry, *log, config);
        session->SetupDir = setupDir;
        session->InstallName = installName;
    }

    RegistrySandbox sandbox;  // first: everything below works in it
    platform::win32::Win32Platform platform;
    SetupState state;
    StringList config;
    std::unique_ptr<TComponentInstall> install;
    std::unique_ptr<TRegistry> registry;
    std::unique_ptr<InstallLog> log;
    std::unique_ptr<SetupSession> session;
};

}  // namespace orvik::wintest
