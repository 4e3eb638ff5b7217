#include "steps/Registration.h"

#include "common/Text.h"
#include "ide/LegacyHelp.h"
#include "ide/LibraryInstall.h"
#include "ide/SafeSave.h"
#include "config/Config.h"
#include "steps/FileCopy.h"
#include "steps/InstallLog.h"
#include "steps/Removal.h"

namespace orvik {

namespace {

using platform::RootKey;

// The IDE as the user knows it, for the hints on the finish page.
std::string IdeName(const SetupSession& session) {
    const std::string language = Trim(session.Config.Value("Language"));
    return language.empty() ? std::string("the IDE") : language;
}

bool IdeKeyExists(const SetupSession& session, const std::string& key) {
    platform::RegKey handle;
    return session.Install.Registry().OpenKey(RootKey::CurrentUser, session.Install.QualifyKey(key),
                                              platform::KeyAccess::Read, handle) == platform::kErrorSuccess;
}

// Whether the IDE's link file names the help file now. RegisterHelp also
// fails when a help cache could not be deleted (WinHelp holding it); the file
// is registered all the same then, and must be logged so that it is removed.
bool LinkFileNames(SetupSession& session, const std::string& linkFile, const std::string& helpFile) {
    TextFileLines lines;
    if (linkFile.empty() || !LoadTextFile(session.Platform.files, linkFile, lines)) return false;
    for (const std::string& line : lines.Lines())
        if (LineNamesHelpFile(line, helpFile)) return true;
    return false;
}

std::string RegisterPackageLine(SetupSession& session, const std::string& value) {
    PackageModeScope packageMode(session.State);
    TComponentInstall& ide = session.Install;
    const std::string fileName = TextBefore(value, " ");
    const std::string description = TextAfter(value, " ");
    const std::string folder = TargetDirFor(session, ide.ExpandPath(session.PackageFolder), fileName);
    const std::string path = AddBackslash(folder) + fileName;
    if (fileName.empty() || !session.Platform.files.FileExists(path)) return PackageFailedText(value);

    const std::string registered = ide.CollapsePath(path);
    if (ide.RegisterPackage(registered, description)) {
        session.Log.Log(LogEntry::Package, registered);
        return PackageInstalledText(fileName);
    }
    // Nothing was written. The IDE creates its "Known Packages" key on its first start.
    if (!IdeKeyExists(session, "\\Known Packages"))
        return PackageFailedText(value) + "\r\n" + "Start " + IdeName(session) +
               " once, then run Setup again: its \"Known Packages\" key does not exist yet.";
    return PackageFailedText(value) + "\r\n" + "The IDE's package settings could not be written.";
}

std::string RegisterHelpLine(SetupSession& session, const std::string& helpFile) {
    TComponentInstall& ide = session.Install;
    const std::string folder = ide.ExpandPath(AddBackslash(session.HelpFolder));
    std::string dir = UpperAscii(folder);
    if (!session.Platform.files.FileExists(dir + helpFile)) return HelpFailedText(helpFile);

    const LegacyHelpFiles openHelp = LegacyHelpFilesFor(ide.IsBDS, ide.IsDelphi, ide.Version, ide.RootDir);
    if (!openHelp.Used) {
        // BDS IDEs (and Delphi 1, C++Builder 2) have no OpenHelp files: there is
        // nothing to register the file with, but it is installed all the same.
        return "Helpfile " + helpFile + " copied to " + folder + " (" + IdeName(session) +
               " has no help index to register it in)";
    }
    // A help file in the IDE's own help folder is registered by its bare name.
    if (!ide.RootDir.empty() && dir == UpperAscii(AddBackslash(ide.RootDir) + "Help\\")) dir.clear();
    if (ide.RegisterHelp(session.Platform, dir + helpFile, session.Config.Value("Component")) ||
        LinkFileNames(session, openHelp.LinkFile, dir + helpFile)) {
        session.Log.Log(LogEntry::Help, helpFile);
        return HelpRegisteredText(helpFile);
    }
    if (!session.Platform.files.FileExists(openHelp.LinkFile))
        return HelpFailedText(helpFile) + "\r\n" + "The IDE's help index " + openHelp.LinkFile + " was not found.";
    return HelpFailedText(helpFile);
}

}  // namespace

std::string PackageInstalledText(const std::string& fileName) { return "Package " + fileName + " Installed"; }
std::string PackageFailedText(const std::string& value) {
    return "Failed to install package " + TextBefore(value, " !!");
}
std::string HelpRegisteredText(const std::string& helpFile) { return "Helpfile " + helpFile + " registered"; }
std::string HelpFailedText(const std::string& helpFile) { return "Failed to register helpfile " + helpFile + " !!"; }

std::string RegisterPage(const SetupSession& session) {
    std::string page = Trim(session.PaletteText);
    if (page.empty()) page = session.Config.Value("DefaultPalette");
    if (page.empty()) page = "Quarry";
    return page;
}

void RegisterListed(SetupSession& session) {
    TComponentInstall& ide = session.Install;
    const std::string page = RegisterPage(session);
    bool anyPackage = false;
    bool anyHelp = false;

    ForEachSectionLine(session.Config, kRegisterSection, [&](const SectionLine& line) {
        if (line.Key == "COMPONENT") {
            // Logged only when the class is on the page now (the IDE's "Palette" key may not exist yet).
            if (ide.AddToPalette(page, line.Value))
                session.Log.Log(LogEntry::Component, line.Value);
        } else if (line.Key == "PACKAGE") {
            anyPackage = true;
            session.AddFinishText(RegisterPackageLine(session, line.Value));
        } else if (line.Key == "HELP") {
            anyHelp = true;
            session.AddFinishText(RegisterHelpLine(session, line.Value));
        }
    });

    ide.PlacePalettePage(page);
    if (!anyPackage) session.AddFinishText(kNoPackagesText);
    if (!anyHelp) session.AddFinishText(kNoHelpText);
}

}  // namespace orvik
