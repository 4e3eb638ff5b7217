// The real platform: owns the five Win32 services and hands them out as one
// bundle. One instance per program run; it holds no state beyond the owner
// window of the user interface.
#pragma once

#include "platform/Platform.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32UserInterface.h"

namespace orvik::platform::win32 {

class Win32Platform {
public:
    Win32Platform() = default;
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    // The bundle refers to this object's services; it lives as long as this does.
    Platform& Get() { return bundle_; }

    Win32RegistryA& AnsiRegistry() { return registryA_; }
    Win32RegistryW& WideRegistry() { return registryW_; }
    Win32FileSystem& Files() { return files_; }
    Win32Shell& ShellServices() { return shell_; }
    Win32UserInterface& Ui() { return ui_; }

private:
    Win32RegistryA registryA_;
    Win32RegistryW registryW_;
    Win32FileSystem files_;
    Win32Shell shell_;
    Win32UserInterface ui_;
    Platform bundle_{registryA_, registryW_, files_, shell_, ui_};
};

}  // namespace orvik::platform::win32
