#include "steps/Registration.h"

#include <utility>

#include "common/Text.h"
#include "ide/IdeKeys.h"
#include "ide/IdeText.h"
#include "ide/LegacyHelp.h"
#include "ide/LibraryInstall.h"
#include "ide/SafeSave.h"
#include "config/Config.h"
#include "steps/DisabledPackages.h"
#include "steps/FileCopy.h"
#include "steps/IdePath.h"
#include "steps/InstallLog.h"
#include "steps/Removal.h"
#include "steps/SharedRecords.h"
#include "steps/WasThere.h"

namespace orvik {

// A PACKAGE or HELP line's paragraph, and whether the line did what it says.
struct RegisterLineResult {
    std::string Text;
    bool Done = false;
    std::string Folder;  // where a package was registered from; empty when none was
};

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

RegisterLineResult Failed(std::string text) { return {std::move(text), false, {}}; }
RegisterLineResult Done(std::string text) { return {std::move(text), true, {}}; }

// The package list of one IDE: the 32-bit IDE's Known Packages, or the 64-bit
// IDE's Known Packages x64.
struct PackageList {
    const char* key;
    LogEntry logged;
    LogEntry wasThere;  // the value was there before: recorded so, not undone
    bool (TComponentInstall::*add)(const std::string&, const std::string&) const;
    const char* ideWord;  // before the IDE's name in the hint
    bool x64;             // the 64-bit IDE's lists
};
constexpr PackageList kPackages32{
    kKnownPackagesKey, LogEntry::Package, LogEntry::PackageWas, &TComponentInstall::RegisterPackage, "", false};
constexpr PackageList kPackages64{kKnownPackages64Key,
                                  LogEntry::Win64Package,
                                  LogEntry::Win64PackageWas,
                                  &TComponentInstall::RegisterPackage64,
                                  "the 64-bit ",
                                  true};

// Registers the package file found in folder; the finish paragraph.
RegisterLineResult RegisterPackageIn(SetupSession& session, const std::string& value, const std::string& folder,
                                     const PackageList& list) {
    TComponentInstall& ide = session.Install;
    const std::string fileName = TextBefore(value, " ");
    const std::string description = TextAfter(value, " ");
    const std::string path = AddBackslash(folder) + fileName;
    if (fileName.empty() || !session.Platform.files.FileExists(path)) return Failed(PackageFailedText(value));

    // Known Packages takes UTF-8 (LibraryInstall.h); the log the code page.
    const std::string registered = ide.CollapsePath(path);
    const auto registeredText = CodePageToUtf8(session.Platform.shell, registered);
    const auto descriptionText = CodePageToUtf8(session.Platform.shell, description);
    // Logged first, so that a run ended in between leaves nothing unknown
    // behind; taken back when nothing was registered.
    if (registeredText && descriptionText) {
        // A value that was there is not this installation's to remove: it is
        // recorded with its earlier description, which the removal gives back.
        // One another installation of the program registered is shared: this
        // one's as well, and the last removal of them takes it.
        std::optional<std::string> there = PackageThere(session, list.key, *registeredText);
        if (there && SharedWith(session).Registration({list.logged, 0, "", registered, ""})) there.reset();
        const LogEntry logged = there ? list.wasThere : list.logged;
        const std::string earlier = there ? Utf8ToCodePage(session.Platform.shell, *there).value_or("") : "";
        if (!session.Log.LogItem(logged, registered, earlier)) return Failed(PackageFailedText(value));
        if ((ide.*list.add)(*registeredText, *descriptionText)) {
            RegisterLineResult done = Done(PackageInstalledText(fileName));
            done.Folder = folder;
            // Registered but left switched off, the package would load nowhere.
            if (EnableDisabledPackage(session, fileName, list.x64))
                done.Text += "\r\n" + PackageWasDisabledText(fileName);
            return done;
        }
        session.Log.TakeBack(logged);
    }
    // Nothing was written. The IDE creates its package list's key on its first start.
    if (!IdeKeyExists(session, list.key))
        return Failed(PackageFailedText(value) + "\r\n" + "Start " + list.ideWord + IdeName(session) +
                      " once, then run Setup again: its \"" + std::string(list.key + 1) + "\" key does not exist yet.");
    return Failed(PackageFailedText(value) + "\r\n" + "The IDE's package settings could not be written.");
}

// The 64-bit IDE is there when its program is.
bool Has64BitIde(SetupSession& session) {
    const std::vector<std::string> programs = session.Install.ProgramPaths();
    return session.Install.IsBDS && programs.size() > 1 && session.Platform.files.FileExists(programs[1]);
}

RegisterLineResult RegisterHelpLine(SetupSession& session, const std::string& helpFile) {
    TComponentInstall& ide = session.Install;
    const std::string folder = ide.ExpandPath(AddBackslash(session.HelpFolder));
    std::string dir = UpperAscii(folder);
    if (!session.Platform.files.FileExists(dir + helpFile)) return Failed(HelpFailedText(helpFile));

    const LegacyHelpFiles openHelp = LegacyHelpFilesFor(ide.IsBDS, ide.IsDelphi, ide.Version, ide.RootDir);
    if (!openHelp.Used) {
        // BDS IDEs (and Delphi 1, C++Builder 2) have no OpenHelp files: there is
        // nothing to register the file with, but it is installed all the same.
        return Done("Helpfile " + helpFile + " copied to " + folder + " (" + IdeName(session) +
                    " has no help index to register it in)");
    }
    // A help file in the IDE's own help folder is registered by its bare name.
    if (!ide.RootDir.empty() && dir == UpperAscii(AddBackslash(ide.RootDir) + "Help\\")) dir.clear();
    // Lines naming the file already are the user's or another program's: each
    // is recorded before anything changes, and the removal leaves it. Those
    // another installation of the program put there (it registered the file,
    // and found no line of it) are shared: this one's too, the last removal
    // takes them.
    const SharedRecords& shared = SharedWith(session);
    const bool sharedLines = shared.Registration({LogEntry::Help, 0, "", helpFile, ""}) &&
                             !shared.Registration({LogEntry::HelpWas, 0, "", helpFile, ""});
    int linesThere = 0;
    const auto takeBack = [&] {
        for (; linesThere > 0; --linesThere) session.Log.TakeBack(LogEntry::HelpWas);
    };
    for (const OpenHelpLine& line : sharedLines ? std::vector<OpenHelpLine>() : HelpLinesNaming(session, helpFile)) {
        ++linesThere;
        if (!session.Log.LogItem(LogEntry::HelpWas, helpFile, HelpLineRecord(line))) {
            takeBack();
            return Failed(HelpFailedText(helpFile));
        }
    }
    if (!session.Log.LogItem(LogEntry::Help, helpFile)) {
        takeBack();
        return Failed(HelpFailedText(helpFile));
    }
    if (ide.RegisterHelp(session.Platform, dir + helpFile, session.Config.Value("Component")) ||
        LinkFileNames(session, openHelp.LinkFile, dir + helpFile))
        return Done(HelpRegisteredText(helpFile));
    session.Log.TakeBack(LogEntry::Help);
    takeBack();
    if (!session.Platform.files.FileExists(openHelp.LinkFile))
        return Failed(HelpFailedText(helpFile) + "\r\n" + "The IDE's help index " + openHelp.LinkFile +
                      " was not found.");
    return Failed(HelpFailedText(helpFile));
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

std::string PackageLineFolder(const PackageFolders& folders, const std::string& packageTarget, const std::string& value,
                              bool x64) {
    // A Win64 design package is looked for where the copy put it: the IDE's
    // Win64 package folder, else the package folder's Win64 subfolder.
    if (x64) return folders.Dpl64.empty() ? AddBackslash(packageTarget) + kWin64PackageFolder : folders.Dpl64;
    return PackageTargetDir(folders, packageTarget, TextBefore(value, " "), PackageBuild::Win32);
}

RegisterRun::RegisterRun(SetupSession& session)
    : session_(session),
      page_(RegisterPage(session)),
      // The IDE's palette takes UTF-8 (LibraryInstall.h); the log the code page.
      pageText_(CodePageToUtf8(session.Platform.shell, page_)) {}

void RegisterRun::Report(const RegisterLineResult& result, std::vector<std::string>& folders) {
    allDone_ = allDone_ && result.Done;
    session_.AddFinishText(result.Text);
    if (result.Folder.empty()) return;
    for (const std::string& folder : folders)
        if (SamePath(folder, result.Folder)) return;
    folders.push_back(result.Folder);
}

void RegisterRun::Component(const std::string& className) {
    const std::optional<std::string> classText = CodePageToUtf8(session_.Platform.shell, className);
    if (!pageText_ || !classText) return;
    // A class on the page already was there before: not this installation's,
    // unless another installation of the program put it there.
    if (PaletteHolds(session_, *pageText_, *classText) &&
        !SharedWith(session_).Registration({LogEntry::Component, 0, "", className, page_}))
        return;
    // A page this run makes is recorded first, so that its removal deletes it once empty,
    // and so is a page whose last entry the class's ";" ends. Not knowing whether the page
    // is there, the class is not put on it.
    if (!pageRecorded_) {
        const std::optional<bool> missing = PalettePageMissing(session_, *pageText_);
        if (!missing) return;
        // A page another installation of the program made is this one's as well.
        const bool made = *missing || SharedWith(session_).CreatedPage(page_).has_value();
        if (made && !session_.Log.WriteLogText(kCreatedPageValue, page_)) return;
        if (!made && !RecordUnendedPage(session_, *pageText_, page_, SharedWith(session_).UnendedPage(page_))) return;
        pageRecorded_ = made;
    }
    // Logged first with its page, taken back when the class is not on
    // the page (the IDE's "Palette" key may not exist yet).
    if (session_.Log.LogItem(LogEntry::Component, className, page_) &&
        !session_.Install.AddToPalette(*pageText_, *classText))
        session_.Log.TakeBack(LogEntry::Component);
}

void RegisterRun::Package(const std::string& value, const std::string& folder, bool x64) {
    anyPackage_ = true;
    if (!x64) {
        Report(RegisterPackageIn(session_, value, folder, kPackages32), folders32_);
        return;
    }
    // Not a failure: there is no 64-bit IDE to register it with.
    if (!Has64BitIde(session_)) {
        Report(Done("Package " + TextBefore(value, " ") + " not registered: the 64-bit IDE is not installed"),
               folders64_);
        return;
    }
    Report(RegisterPackageIn(session_, value, folder, kPackages64), folders64_);
}

void RegisterRun::Help(const std::string& helpFile) {
    anyHelp_ = true;
    Report(RegisterHelpLine(session_, helpFile), folders32_);
}

bool RegisterRun::Finish() {
    // The folders packages were registered from, for each IDE: its runtime
    // packages are loaded from there.
    for (const std::string& folder : folders32_)
        if (AddToIdePath(session_, folder, false)) session_.AddFinishText(IdePathAddedText(folder, false));
    for (const std::string& folder : folders64_)
        if (AddToIdePath(session_, folder, true)) session_.AddFinishText(IdePathAddedText(folder, true));
    if (pageText_) session_.Install.PlacePalettePage(*pageText_);
    if (!anyPackage_) session_.AddFinishText(kNoPackagesText);
    if (!anyHelp_) session_.AddFinishText(kNoHelpText);
    return allDone_;
}

bool RegisterListed(SetupSession& session) {
    RegisterRun run(session);
    const PackageFolders folders = PackageFoldersOf(session);
    const std::string packageTarget = session.Install.ExpandPath(session.PackageFolder);
    ForEachSectionLine(session.Config, kRegisterSection, [&](const SectionLine& line) {
        if (line.Key == "COMPONENT")
            run.Component(line.Value);
        else if (line.Key == "PACKAGE" || line.Key == "PACKAGE64")
            run.Package(line.Value, PackageLineFolder(folders, packageTarget, line.Value, line.Key == "PACKAGE64"),
                        line.Key == "PACKAGE64");
        else if (line.Key == "HELP")
            run.Help(line.Value);
    });
    return run.Finish();
}

}  // namespace orvik
