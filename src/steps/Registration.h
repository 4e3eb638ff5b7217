// Carrying out the configuration's "[REGISTER]" section after the files are
// copied: components onto a palette page, design-time packages into Known
// Packages, help files into the OpenHelp files of IDEs before BDS. Only what
// was really written is logged and reported as done; one finish-page paragraph
// per package and help line, in the section's order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "steps/FileCopy.h"
#include "steps/SetupSession.h"

namespace orvik {

// The finish-page texts.
std::string PackageInstalledText(const std::string& fileName);  // "Package X Installed"
std::string PackageFailedText(const std::string& value);        // "Failed to install package V"
std::string HelpRegisteredText(const std::string& helpFile);    // "Helpfile X registered"
std::string HelpFailedText(const std::string& helpFile);        // "Failed to register helpfile X !!"
inline constexpr const char* kNoPackagesText = "No Packages installed";
inline constexpr const char* kNoHelpText = "No Help installed";

// The palette page the components go to: the palette box's text (trimmed), else
// the configuration's "DefaultPalette", else "Quarry".
std::string RegisterPage(const SetupSession& session);

// True when every PACKAGE and HELP line did what it says (a section without
// such lines included); false when one of them failed.
bool RegisterListed(SetupSession& session);

// The folder a PACKAGE line's file is registered from (a PACKAGE64 line's with
// x64): where the copy put it, given the IDE's package folders and the
// Packages group's folder (expanded).
std::string PackageLineFolder(const PackageFolders& folders, const std::string& packageTarget, const std::string& value,
                              bool x64);

struct RegisterLineResult;

// The section's lines carried out one at a time, in the section's order
// (RegisterListed, and the install run's plan); Finish then puts the
// packages' folders on the IDE's PATH, places the palette page and notes a
// section without packages or help. Finish is true when every PACKAGE and
// HELP line did what it says.
class RegisterRun {
public:
    explicit RegisterRun(SetupSession& session);
    void Component(const std::string& className);
    // A PACKAGE line (a PACKAGE64 line with x64), its file looked for in Folder.
    void Package(const std::string& value, const std::string& folder, bool x64);
    void Help(const std::string& helpFile);
    bool Finish();

private:
    void Report(const RegisterLineResult& result, std::vector<std::string>& folders);

    SetupSession& session_;
    std::string page_;
    std::optional<std::string> pageText_;
    bool pageRecorded_ = false;
    bool anyPackage_ = false;
    bool anyHelp_ = false;
    bool allDone_ = true;
    std::vector<std::string> folders32_, folders64_;
};

}  // namespace orvik
