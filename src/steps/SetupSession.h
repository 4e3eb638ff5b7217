// What the installation steps work on. The setup window owns the IDE model, the
// settings store, the install log and the configuration, and holds the folder
// fields and texts the steps read; it hands them to the steps in one
// SetupSession, refreshing the window texts before a run.
#pragma once

#include <memory>
#include <string>

#include "common/SetupState.h"
#include "common/StringList.h"
#include "platform/Platform.h"
#include "steps/Progress.h"

namespace orvik {

class TComponentInstall;
class TRegistry;
class InstallLog;
class SharedRecords;

struct SetupSession {
    SetupSession(platform::Platform& platform, SetupState& state, TComponentInstall& install,
                 TRegistry& componentRegistry, InstallLog& log, const StringList& config)
        : Platform(platform),
          State(state),
          Install(install),
          ComponentRegistry(componentRegistry),
          Log(log),
          Config(config) {}

    platform::Platform& Platform;
    SetupState& State;
    TComponentInstall& Install;    // the target IDE
    TRegistry& ComponentRegistry;  // the program's settings store
    InstallLog& Log;               // the install log over ComponentRegistry
    const StringList& Config;      // the setup configuration file

    // Fields of the window.
    std::string SetupDir;        // folder of the running program, ending in "\"
    std::string SourceDir;       // folder the previous installation ran from ("\" at the end), or empty
    std::string InstallName;     // Programs and Features entry: Component + " for " + Language
    std::string DplOutputDir;    // the IDE's package output folder, expanded; empty when unknown
    std::string DcpOutputDir;    // the IDE's compiled-package folder, expanded; empty when unknown
    std::string DplOutput64Dir;  // the same two for Win64 packages (version 9 on); empty when unknown
    std::string DcpOutput64Dir;
    std::string DplOutput64xDir;  // and for Win64x (C++Builder 12 on, where the IDE keeps them)
    std::string DcpOutput64xDir;

    // Texts of the window's controls as shown (folders may hold IDE macros).
    std::string PaletteText;    // palette page box
    std::string PackageFolder;  // Packages folder box
    std::string HelpFolder;     // Online Help folder box

    // What the other installations of the program record (SharedRecords.h),
    // read when first asked.
    std::shared_ptr<const SharedRecords> Shared;

    // Told about every file long work handles; none when nobody watches.
    ProgressMeter* Progress = nullptr;
    void ExpectFiles(std::uint64_t files) const {
        if (Progress) Progress->Expect({files, 0});
    }
    void FileDone(std::uint64_t bytes = 0) const {
        if (Progress) Progress->FileDone(bytes);
    }
    void BytesDone(std::uint64_t bytes) const {
        if (Progress) Progress->BytesDone(bytes);
    }

    // One paragraph for the finish page (through the state's MessageHook); an
    // empty text adds nothing.
    void AddFinishText(const std::string& text) const {
        if (!text.empty()) State.SendMessage(text);
    }
};

}  // namespace orvik
