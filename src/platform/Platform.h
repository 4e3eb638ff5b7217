// The seam between the installer's logic and Windows: one bundle of the four
// services, handed to every subsystem. Implementations: platform/win32 (the
// real one) and the in-memory one of the test support code.
#pragma once

#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/UserInterface.h"

namespace orvik::platform {

struct Platform {
    RegistryA& registryA;
    RegistryW& registryW;
    FileSystem& files;
    Shell& shell;
    UserInterface& ui;
};

}  // namespace orvik::platform
