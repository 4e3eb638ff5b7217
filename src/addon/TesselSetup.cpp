#include "addon/TesselSetup.h"

#include <algorithm>

#include "addon/AddOnFiles.h"
#include "addon/AddOnPaths.h"
#include "addon/AddOnRegistry.h"
#include "addon/ScriptRules.h"
#include "common/StringList.h"
#include "common/Text.h"
#include "platform/WindowsKeys.h"

namespace orvik::addon {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::RootKey;

namespace {

const char* const kProductTitle = "Tessel Add-On";
const char* const kAddOnFolder = "tessel\\";

}  // namespace

TesselSetup::TesselSetup(platform::Platform& platform, SetupState& state) : platform_(platform), state_(state) {}

TesselSetup::~TesselSetup() = default;

std::string TesselSetup::ProgramFilesDir() {
    const std::string folder = ReadRegString(platform_.registryA, RootKey::LocalMachine,
                                             "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    // A relative folder would put the add-on wherever the program was started from.
    return IsFullPath(folder) ? folder : "C:\\Program Files";
}

std::string TesselSetup::ProgramDir() {
    if (programDir_.empty()) programDir_ = AddBackslash(ExtractFilePath(platform_.shell.ProgramPath()));
    return programDir_;
}

std::string TesselSetup::ProgramsFolder() {
    const std::string folder =
        ReadRegString(platform_.registryA, RootKey::CurrentUser, platform::kShellFoldersKey, "Programs");
    return IsFullPath(folder) ? folder : std::string();
}

std::string TesselSetup::FullPath(const std::string& name, const std::string& folder) {
    if (name.find_first_of("\\:") != std::string::npos) return name;
    return AddBackslash(folder.empty() ? ProgramDir() : folder) + name;
}

bool TesselSetup::ShipsNewer(const std::string& setupDir) {
    const std::int32_t installed = std::max<std::int32_t>(
        0, FileStamp(platform_.files, ReadRegString(platform_.registryA, RootKey::CurrentUser, kTesselKey, "dll")));
    const std::int32_t shipped =
        std::max<std::int32_t>(0, FileStamp(platform_.files, AddBackslash(setupDir) + "tessel\\tessel.dll"));
    // A missing file counts 0: never offered without a shipped DLL.
    return shipped != 0 && installed < shipped;
}

OfferResult TesselSetup::OfferAddOn(const std::string& setupDir) {
    if (!ShipsNewer(setupDir)) return OfferResult::NotOffered;
    if (platform_.ui.ShowMessage("Do you want to install a new version of the Tessel?", "Setup", MessageIcon::None,
                                 MessageButtons::YesNo) != MessageAnswer::Yes)
        return OfferResult::Declined;
    switch (InstallAddOn()) {
        case AddOnResult::Succeeded: return OfferResult::Installed;
        case AddOnResult::Failed: return OfferResult::Failed;
        case AddOnResult::EndProgram: return OfferResult::EndProgram;
    }
    return OfferResult::Failed;
}

AddOnResult TesselSetup::InstallAddOn() {
    addOnDir_ = ExtractFilePath(ReadRegString(platform_.registryA, RootKey::CurrentUser, kTesselKey, "dll"));
    // A remembered folder that is not a full path would be taken relative to
    // the current folder (System32 from an elevated prompt): never use one.
    if (!IsFullPath(addOnDir_)) addOnDir_ = AddBackslash(ProgramFilesDir()) + "Marrowind\\Tessel";
    succeeded_ = true;

    // Beside the program, wherever it was started from.
    std::string bytes;
    if (platform_.files.ReadFile(ProgramDir() + kAddOnFolder + "Setup.dat", bytes) != platform::kErrorSuccess) {
        state_.SendMessage("Configuration file not found");
        return AddOnResult::Failed;
    }
    // Every line is judged before the first one runs, so a refused line leaves
    // nothing behind: no copy, no shortcut, no record.
    const std::vector<RefusedLine> refused = RefusedLines(bytes);
    if (!refused.empty()) {
        for (const RefusedLine& line : refused) state_.SendMessage(RefusalMessage(line));
        succeeded_ = false;
        state_.SendMessage(addOnTitle_ + " Installation\r\r" + failureText_);
        return AddOnResult::Failed;
    }
    AddOnScript script(bytes);
    bookkeeping_ = std::make_unique<TInstaller>(platform_, kProductTitle, addOnDir_);

    ScriptCommand command;
    while (succeeded_ && script.ReadCommand(command)) {
        if (!Execute(command)) {
            // Keep the record of what is already copied before the program ends.
            bookkeeping_.reset();
            return AddOnResult::EndProgram;
        }
    }

    const std::string closing = addOnTitle_ + " Installation\r\r" + (succeeded_ ? successText_ : failureText_);
    bookkeeping_.reset();
    state_.SendMessage(closing);
    return succeeded_ ? AddOnResult::Succeeded : AddOnResult::Failed;
}

bool TesselSetup::Execute(const ScriptCommand& command) {
    switch (command.code) {
        case TCommand::Plugin:
            addOnTitle_ = command.argument;
            bookkeeping_->SetDisplayVersion(VersionInTitle(addOnTitle_));
            if (platform_.ui.ShowMessage("You are about to install:\r" + addOnTitle_, kScriptCaption,
                                         MessageIcon::Information, MessageButtons::OkCancel) == MessageAnswer::Cancel)
                return false;
            break;
        case TCommand::Title:
            addOnTitle_ = command.argument;
            bookkeeping_->SetDisplayVersion(VersionInTitle(addOnTitle_));
            break;
        case TCommand::LinkAs:
            // A shortcut that could not be made ends the script like a failed copy.
            if (!CreateShortcut(lastCopied_, command.argument)) succeeded_ = false;
            break;
        case TCommand::OnError: failureText_ = BreakLines(command.argument); break;
        case TCommand::OnSuccess: successText_ = BreakLines(command.argument); break;
        case TCommand::Message:
            platform_.ui.ShowMessage(BreakLines(command.argument), kScriptCaption, MessageIcon::Information,
                                     MessageButtons::Ok);
            break;
        case TCommand::CopyFile: CopyFileLine(command.argument); break;
        case TCommand::Delete:
        case TCommand::Unknown: break;
    }
    return true;
}

void TesselSetup::CopyFileLine(const std::string& argument) {
    if (UpperAscii(ExtractFileName(argument)) == "VORUZEDI.EXE") {
        // An entry whose remover is missing could never uninstall: that is a failed step.
        if (!bookkeeping_ ||
            bookkeeping_->InstallRemover(ProgramDir() + kAddOnFolder + argument) == RemoverStep::Failed)
            succeeded_ = false;
        return;
    }
    succeeded_ = CopyMatchingFiles(argument);
    // The full path of the file copied last, never the pattern: a pattern with a
    // folder part would make the next run's add-on folder relative.
    if (succeeded_ && UpperAscii(ExtractFileExt(argument)) == ".DLL")
        WriteRegString(platform_.registryA, RootKey::CurrentUser, kTesselKey, "dll", lastCopied_);
}

bool TesselSetup::CopyMatchingFiles(const std::string& pattern) {
    platform::FileSystem& files = platform_.files;
    if (!LineRefusal({TCommand::CopyFile, pattern}).empty() || !IsFullPath(addOnDir_)) return false;
    if (!files.FolderExists(addOnDir_) && ForceFolders(files, addOnDir_) && bookkeeping_)
        bookkeeping_->RecordDir(addOnDir_);
    addOnDir_ = AddBackslash(addOnDir_);

    // The add-on's files lie in the tessel folder beside the program. Windows
    // reads "/" as "\", so the source folder is cut at either.
    std::string search = ProgramDir() + kAddOnFolder + pattern;
    std::replace(search.begin(), search.end(), '/', '\\');
    const std::string sourceFolder = ExtractFilePath(search);
    bool anyCopied = false;
    bool allCopied = true;
    if (!ExtractFileName(search).empty()) {
        for (const platform::FindEntry& match : files.Find(search)) {
            if (match.IsFolder() || match.name == "." || match.name == "..") continue;
            lastCopied_ = addOnDir_ + match.name;
            const std::uint32_t before = files.GetAttributes(lastCopied_);
            files.SetAttributes(lastCopied_, platform::kAttrArchive);
            const bool copied = files.CopyFile(sourceFolder + match.name, lastCopied_, true) == platform::kErrorSuccess;
            const std::uint32_t attributes = match.attributes & ~static_cast<std::uint32_t>(platform::kAttrReadOnly);
            if (copied) {
                files.SetAttributes(lastCopied_, attributes != 0 ? attributes : platform::kAttrNormal);
            } else if (before != platform::kInvalidAttributes) {
                files.SetAttributes(lastCopied_, before);  // a file left as it was found
            }
            // Only what this run wrote: a file of the same name it failed to
            // overwrite is someone else's, and the remover must leave it.
            if (copied && bookkeeping_) bookkeeping_->RecordFile(lastCopied_);
            anyCopied = true;
            allCopied = allCopied && copied;
        }
    }
    const bool result = anyCopied && allCopied;
    if (result) files.SetAttributes(addOnDir_, platform::kAttrArchive);
    return result;
}

bool TesselSetup::CreateShortcut(const std::string& target, const std::string& name) {
    if (!LineRefusal({TCommand::LinkAs, name}).empty()) return false;
    const std::string programs = ProgramsFolder();
    if (target.empty() || !platform_.files.FileExists(target) || programs.empty()) return true;
    const std::string folder = AddBackslash(programs) + "Tessel";
    ForceFolders(platform_.files, folder);
    if (bookkeeping_) bookkeeping_->RecordDir(folder);

    platform::ShortcutSpec link;
    link.linkPath = AddBackslash(folder) + LinkFileName(name);
    link.target = target;
    link.description = name;
    link.workingDir = ExtractFilePath(target);
    if (!platform_.shell.CreateShortcut(link)) return false;
    if (bookkeeping_) bookkeeping_->RecordFile(link.linkPath);
    return true;
}

}  // namespace orvik::addon
