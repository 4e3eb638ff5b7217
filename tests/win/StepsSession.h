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
#include "steps/RunObjects.h"
#include "steps/SetupSession.h"
#include "win/Sandbox.h"

namespace orvik::wintest {

struct StepsSession {
    // The IDE model of Language / Version (BDS registry version, or with
    // versionGiven false the version as the configuration names it: 7 for
    // Delphi 7) / VersionName, and a session installing InstallName from SetupDir.
    void OpenSession(const char* language, int version, const char* versionName, const std::string& installName,
                     const std::string& setupDir, bool versionGiven = true) {
        objects = std::make_unique<RunObjects>(platform.Get(), state,
                                               IdeSelection{language, version, versionName, versionGiven}, config);
        install = objects->Install.get();
        registry = &objects->ComponentRegistry;
        log = objects->Log.get();
        session = &objects->Session;
        session->SetupDir = setupDir;
        session->InstallName = installName;
    }

    RegistrySandbox sandbox;  // first: everything below works in it
    platform::win32::Win32Platform platform;
    SetupState state;
    StringList config;
    // Built the way the program builds them; the names below are views of them.
    std::unique_ptr<RunObjects> objects;
    TComponentInstall* install = nullptr;
    TRegistry* registry = nullptr;
    InstallLog* log = nullptr;
    SetupSession* session = nullptr;
};

}  // namespace orvik::wintest
