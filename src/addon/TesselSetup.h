// The add-on Tessel: the offer made at the end of an installation and the
// script-driven installer that runs tessel\Setup.dat from beside the program
// (the script's reading: AddOnScript.h; the lines it refuses: ScriptRules.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "addon/AddOnScript.h"
#include "addon/Installer.h"
#include "common/SetupState.h"
#include "platform/Platform.h"

namespace orvik::addon {

inline constexpr char kTesselKey[] = "Software\\Marrowind\\Tessel";
inline constexpr char kScriptCaption[] = "Marrowind Installer";

// What an add-on run asks of its caller.
enum class AddOnResult {
    Succeeded,   // no COPYFILE failed
    Failed,      // the script was missing or a COPYFILE failed
    EndProgram,  // the user cancelled at PLUGIN: the bookkeeping is saved, end the program now
};

enum class OfferResult {
    NotOffered,  // nothing newer is shipped
    Declined,
    Installed,   // InstallAddOn ran and succeeded
    Failed,      // InstallAddOn ran and failed
    EndProgram,  // InstallAddOn asks to end the program
};

// The add-on installer's state for the whole process (one run per process).
class TesselSetup {
public:
    TesselSetup(platform::Platform& platform, SetupState& state);
    ~TesselSetup();
    TesselSetup(const TesselSetup&) = delete;
    TesselSetup& operator=(const TesselSetup&) = delete;

    // The last step of the install run: when SetupDir ships a tessel\tessel.dll
    // newer than the installed add-on's DLL, asks and, on Yes, installs.
    OfferResult OfferAddOn(const std::string& setupDir);
    // Whether SetupDir ships a tessel\tessel.dll newer than the installed add-on's (what is offered).
    bool ShipsNewer(const std::string& setupDir);
    // Runs the add-on script from start to end; its texts go to MessageHook.
    AddOnResult InstallAddOn();

    // COPYFILE's work: copies the add-on files matching Pattern into AddOnDir,
    // recording them; true only when every matching file was copied.
    bool CopyMatchingFiles(const std::string& pattern);
    // LINKAS's work: a shortcut Name to Target in the user's Programs\Tessel
    // folder. Nothing is due when Target is no file or the Programs folder is
    // unknown. False only when a shortcut was due and the shell could not make it.
    bool CreateShortcut(const std::string& target, const std::string& name);

    std::string ProgramFilesDir();
    // The running program's folder with a trailing "\" (worked out once).
    std::string ProgramDir();
    // The user's Start-menu Programs folder; empty when unknown.
    std::string ProgramsFolder();
    // Name unchanged when it has a folder part; else in Folder (empty: ProgramDir).
    std::string FullPath(const std::string& name, const std::string& folder);

    const std::string& AddOnDir() const { return addOnDir_; }
    const std::string& AddOnTitle() const { return addOnTitle_; }
    const std::string& LastCopied() const { return lastCopied_; }
    bool Succeeded() const { return succeeded_; }
    const std::string& SuccessText() const { return successText_; }
    const std::string& FailureText() const { return failureText_; }
    // The bookkeeping of the running installation; null outside a run.
    TInstaller* Bookkeeping() const { return bookkeeping_.get(); }

private:
    // False when the program is to end.
    bool Execute(const ScriptCommand& command);
    void CopyFileLine(const std::string& argument);

    platform::Platform& platform_;
    SetupState& state_;
    std::string addOnDir_;
    std::string addOnTitle_;
    std::string lastCopied_;
    bool succeeded_ = true;
    std::string successText_ = "Installation successful";
    std::string failureText_ = "Installation failed!";
    std::string programDir_;
    std::unique_ptr<TInstaller> bookkeeping_;
};

}  // namespace orvik::addon
