// Setup.exe: start-up, the unattended mode and the message loop.
#include <exception>
#include <optional>

#include "app/CheckMode.h"
#include "app/ConsoleOutput.h"
#include "checker/CheckCommand.h"
#include "app/LicenseDialog.h"
#include "app/RemovalHandOver.h"
#include "app/SetupWindow.h"
#include "common/Text.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Text.h"
#include "setup/CommandLine.h"
#include "setup/LocalUninstaller.h"
#include "setup/MultiSetup.h"
#include "setup/RunLog.h"
#include "setup/SetupForm.h"
#include "setup/SeveralForm.h"

namespace {

namespace pw = orvik::platform::win32;
using orvik::RunOutcome;
using orvik::TExitCode;

// DLLs are loaded from the system folder only, never from the folder the
// program was started from (a download folder may hold planted DLLs).
void RestrictDllSearch() {
    constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    if (kernel32 != nullptr) {
        // Missing before Windows 8 without update KB2533623: then SetDllDirectory alone.
        auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
            reinterpret_cast<void*>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")));
        if (setDefault != nullptr) setDefault(kSearchSystem32);
    }
    ::SetDllDirectoryA("");
}

void StartCommonControls() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES;
    ::InitCommonControlsEx(&controls);
}

int Code(TExitCode code) { return static_cast<int>(code); }
int Code(RunOutcome outcome) { return Code(orvik::ExitCodeFor(outcome)); }

// A start-up or run that raised an error: reported, and the program ends.
int Fail(orvik::platform::UserInterface& ui, const std::string& text) {
    ui.ShowMessage(text, "Setup", orvik::platform::MessageIcon::Error, orvik::platform::MessageButtons::Ok);
    return Code(RunOutcome::Failed);
}

// "/?", "/HELP" or a word not understood: the usage, to the console Setup was
// started from, else in a box; nothing else happens. Unattended, no box waits.
int ShowUsage(pw::Win32Platform& real, const orvik::SetupCommandLine& commandLine, orvik::RunLog* log) {
    const std::string text = orvik::UsageText(commandLine);
    const bool refused = !commandLine.Unknown.empty();
    if (log) log->Write("usage", text);
    orvik::app::ConsoleOutput console;
    if (console.Available())
        console.Write(text);
    else if (!commandLine.Silent)
        real.Ui().ShowMessage(text, "Setup",
                              refused ? orvik::platform::MessageIcon::Error : orvik::platform::MessageIcon::Information,
                              orvik::platform::MessageButtons::Ok);
    return Code(refused ? RunOutcome::UnknownSwitch : RunOutcome::Done);
}

// "/SILENT": no window, no licence, every question takes its default answer;
// the install run (or, with "/REMOVE", the removal) follows the start-up directly.
int RunUnattended(pw::Win32Platform& real, orvik::platform::Shell& shell, orvik::SetupState& state,
                  const orvik::SetupCommandLine& commandLine, const orvik::DistributionLayout& layout,
                  orvik::RunLog* log) {
    orvik::RecordingUi ui(nullptr, log);
    orvik::platform::Platform platform{real.AnsiRegistry(), real.WideRegistry(), real.Files(), shell, ui};
    try {
        if (layout.ForSeveralIdes()) return Code(orvik::RunSeveral(platform, state, layout, commandLine));
        orvik::TSetupForm form(platform, state, commandLine);
        form.FormCreate();
        if (!form.Terminated) form.RunInstall();
        return Code(form.ExitCode);
    } catch (const std::exception& error) {
        return Fail(ui, error.what());
    }
}

// The window: the licence, the main page, the install run or the removal's question.
int RunWindow(pw::Win32Platform& real, orvik::platform::Shell& shell, orvik::SetupState& state,
              const orvik::SetupCommandLine& commandLine, const orvik::DistributionLayout& layout, orvik::RunLog* log,
              int showCommand) {
    std::optional<orvik::RecordingUi> recording;
    orvik::platform::UserInterface* ui = &real.Ui();
    if (log) ui = &recording.emplace(&real.Ui(), log);
    if (layout.ForSeveralIdes() && commandLine.Remove) {
        // Removal asks its questions in boxes of their own: no window is needed.
        orvik::platform::Platform boxes{real.AnsiRegistry(), real.WideRegistry(), real.Files(), shell, *ui};
        try {
            return Code(orvik::RunSeveral(boxes, state, layout, commandLine));
        } catch (const std::exception& error) {
            return Fail(*ui, error.what());
        }
    }
    // "/SMOKE": the window is built and shown with no box and no licence, then closed
    // at once; exit code 0 when the window could be shown (a start-up check for tests).
    const bool smoke = commandLine.Smoke;
    orvik::RecordingUi quiet(nullptr, nullptr);
    orvik::platform::Platform platform{real.AnsiRegistry(), real.WideRegistry(), real.Files(), shell,
                                       smoke ? quiet : *ui};

    // Declared before the window: the window reads the form until it is destroyed.
    std::optional<orvik::TSetupForm> form;
    std::optional<orvik::TSeveralForm> several;
    orvik::app::SetupWindow window(real.Ui());
    if (!window.Create()) return Fail(*ui, "The setup window could not be created.");

    orvik::SetupFormHooks hooks = window.Hooks();
    if (!smoke) {
        // The licence is agreed to before the window is shown for the first time.
        // Owned by the window (hidden still), whose size it takes.
        hooks.ShowLicenseDialog = [&window](const std::string& path, const std::string& bytes) {
            return orvik::app::TLicenseForm::Show(window.Handle(), path, bytes);
        };
    }
    try {
        if (layout.ForSeveralIdes()) {
            // The list of IDEs is known once every IDE's form has started.
            several.emplace(platform, state, layout, commandLine, std::move(hooks));
            several->FormCreate();
            if (several->Terminated) return Code(several->ExitCode);
            window.Attach(*several);
        } else {
            form.emplace(platform, state, commandLine, std::move(hooks));
            window.Attach(*form);
            form->FormCreate();
        }
        if (smoke) {
            window.Render();
            window.Show(showCommand);
            ::PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
            orvik::app::RunSetupMessageLoop(window.Handle());
            return 0;
        }
        if (form && form->Terminated) return Code(form->ExitCode);
        window.Render();
        window.Show(showCommand);
        return orvik::app::RunSetupMessageLoop(window.Handle());
    } catch (const std::exception& error) {
        return Fail(*ui, error.what());
    }
}

// Shell is the real one, or the one that takes the installed uninstaller for the program.
int Run(pw::Win32Platform& real, orvik::platform::Shell& shell, orvik::SetupState& state,
        const orvik::SetupCommandLine& commandLine, orvik::RunLog* log, int showCommand) {
    if (commandLine.Help || !commandLine.Unknown.empty()) return ShowUsage(real, commandLine, log);
    // "/CHECK": the distribution checker; no window, nothing changed.
    if (commandLine.Check) return orvik::app::RunCheckMode(real, commandLine.CheckArguments, log, commandLine.Profile);
    const orvik::DistributionLayout layout = orvik::FindProgramDistribution(real.Files(), shell.ProgramPath());
    if (commandLine.Silent) return RunUnattended(real, shell, state, commandLine, layout, log);
    return RunWindow(real, shell, state, commandLine, layout, log, showCommand);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    RestrictDllSearch();
    StartCommonControls();
    // COM stays up for the whole run: the shell link, the folder dialog and the
    // recycle bin all use it, and the shell caches objects of its first apartment.
    pw::ComScope com;

    pw::Win32Platform real;
    // The one reading of the command line; the window's logic takes this value.
    orvik::platform::Shell& realShell = real.ShellServices();
    const orvik::SetupCommandLine commandLine = orvik::ParseCommandLine(realShell.Arguments());

    // A removal from an installation's own uninstaller runs from a copy of it
    // (RemovalHandOver.h), which then is the installed program in all but its
    // file; the first phase writes no log of its own.
    std::optional<orvik::app::SecondPhase> secondPhase;
    if (commandLine.Remove && !commandLine.Help && !commandLine.Check && commandLine.Unknown.empty()) {
        secondPhase = orvik::app::SecondPhase::FromEnvironment();
        if (secondPhase && !orvik::RunsFromUninstallerFolder(realShell, secondPhase->InstalledProgram()))
            secondPhase.reset();
        if (!secondPhase && orvik::RunsFromUninstallerFolder(realShell, realShell.ProgramPath())) {
            if (const std::optional<int> code = orvik::app::HandRemovalOver(pw::AnsiToWide(realShell.ProgramPath())))
                return *code;
        }
    }
    std::optional<orvik::app::InstalledProgramShell> installed;
    if (secondPhase) installed.emplace(realShell, secondPhase->InstalledProgram());
    orvik::platform::Shell& shell = installed ? static_cast<orvik::platform::Shell&>(*installed) : realShell;
    orvik::SetupState state;

    // "/LOG=file": what the run is, its status texts, finish paragraphs, questions
    // and messages, and its exit code, into the file.
    std::optional<orvik::RunLog> log;
    if (!commandLine.LogFile.empty()) {
        log.emplace(real.Files(), shell, commandLine.LogFile);
        log->WriteStart();
        state.Trace = [&log](const std::string& kind, const std::string& text) { log->Write(kind, text); };
    }
    if (installed) state.SendTrace("removal", "runs from " + realShell.ProgramPath() + " for " + shell.ProgramPath());
    const int code = Run(real, shell, state, commandLine, log ? &*log : nullptr, showCommand);
    if (log) {
        const bool checked = commandLine.Check && !commandLine.Help && commandLine.Unknown.empty();
        log->WriteResult(code, checked ? orvik::checker::CheckExitMeaning(code) : orvik::ExitCodeMeaning(code));
    }
    if (secondPhase) secondPhase->Finish(code, real.Files());
    return code;
}
