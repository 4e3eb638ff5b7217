// A removal started from an installation's own uninstaller
// (setup/LocalUninstaller.h) must delete the very program that runs it, which
// Windows does not allow while it runs. So it runs in two phases, as the
// common installers' uninstallers do:
//   1. the installed copy (started by Programs and Features or a deployment
//      tool) copies itself into %TEMP%, opens that copy for deletion when its
//      last handle closes (FILE_FLAG_DELETE_ON_CLOSE, the handle inherited by
//      the second phase), starts it with the same command line and waits for
//      its exit code, which it passes on as its own;
//   2. the temporary copy runs the removal as the installed copy (its path,
//      its Setup.ini), tells the first phase the exit code through a pipe,
//      waits for it to end and, when the removal is complete, deletes the
//      uninstaller's files and folders. Its own file goes when it ends.
// A first phase that cannot start the second runs the removal itself; its
// folder then stays until a later removal.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/ForwardingShell.h"
#include "platform/win32/Handles.h"

namespace orvik::app {

// Phase 1: the exit code of the second phase; nothing when it could not be started.
std::optional<int> HandRemovalOver(const std::wstring& programPath);

// Phase 2, when the environment says this process is one.
class SecondPhase {
public:
    static std::optional<SecondPhase> FromEnvironment();
    // The installed copy's path: the program this removal is.
    const std::string& InstalledProgram() const { return installedProgram_; }
    // Tells the first phase the exit code, waits for it to end and, after a
    // complete removal, deletes the uninstaller folder.
    void Finish(int exitCode, platform::FileSystem& files);

private:
    std::string installedProgram_;
    platform::win32::UniqueKernelHandle firstPhase_;  // the process, to wait for
    platform::win32::UniqueFile result_;              // the pipe's writing end
};

// The real shell, except that the program is the installed copy.
class InstalledProgramShell final : public platform::ForwardingShell {
public:
    InstalledProgramShell(platform::Shell& real, std::string programPath)
        : ForwardingShell(real), programPath_(std::move(programPath)) {}
    std::string ProgramPath() override { return programPath_; }

private:
    std::string programPath_;
};

}  // namespace orvik::app
