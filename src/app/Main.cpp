// Setup.exe: start-up, the unattended mode and the message loop.
#include <exception>
#include <optional>

#include "app/CheckMode.h"
#include "app/LicenseDialog.h"
#include "app/RemovalHandOver.h"
#include "app/SetupWindow.h"
#include "common/Text.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Text.h"
#include "setup/LocalUninstaller.h"
#include "setup/MultiSetup.h"
#include "setup/RunLog.h"
#include "setup/SetupForm.h"

namespace {

namespace pw = orvik::platform::win32;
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

bool HasSwitch(const std::vector<std::string>& arguments, const char* name) {
    for (const std::string& argument : arguments) {
        if (orvik::SameTextAscii(argument, name)) return true;
    }
    return false;
}

int Code(TExitCode code) { return static_cast<int>(code); }

// A start-up or run that raised an error: reported, and the program ends.
int Fail(orvik::platform::UserInterface& ui, const std::string& text) {
    ui.ShowMessage(text, "Setup", orvik::platform::MessageIcon::Error, orvik::platform::MessageButtons::Ok);
    return Code(TExitCode::Failed);
}

// "/SILENT": no window, no licence, every question takes its default answer;
// the install run (or, with "/REMOVE", the removal) follows the start-up directly.
int RunUnattended(pw::Win32Platform& real, orvik::platform::Shell& shell, orvik::SetupState& state, orvik::RunLog* log,
                  const orvik::DistributionLayout& layout, const orvik::SetupCommandLine& commandLine) {
    orvik::RecordingUi ui(nullptr, log);
    orvik::platform::Platform platform{real.AnsiRegistry(), real.WideRegistry(), real.Files(), shell, ui};
    try {
        if (layout.ForSeveralIdes()) return Code(orvik::RunSeveral(platform, state, layout, commandLine));
        orvik::TSetupForm form(platform, state);
        form.FormCreate();
        if (!form.Terminated) form.RunInstall();
        return Code(form.ExitCode);
    } catch (const std::exception& error) {
        return Fail(ui, error.what());
    }
}

// The setup itself: unattended, or the window with its message loop. Shell is
// the real one, or the one that takes the installed uninstaller for the program.
int RunSetup(pw::Win32Platform& real, orvik::platform::Shell& shell, const std::vector<std::string>& arguments,
             const orvik::SetupCommandLine& commandLine, int showCommand) {
    orvik::SetupState state;

    // "/LOG=file": status texts, finish paragraphs, questions and messages into the file.
    std::optional<orvik::RunLog> log;
    if (!commandLine.LogFile.empty()) {
        log.emplace(real.Files(), shell, commandLine.LogFile);
        state.Trace = [&log](const std::string& kind, const std::string& text) { log->Write(kind, text); };
    }
    if (const std::string program = real.ShellServices().ProgramPath(); program != shell.ProgramPath())
        state.SendTrace("removal", "runs from " + program + " for " + shell.ProgramPath());
    const orvik::DistributionLayout layout = orvik::FindProgramDistribution(real.Files(), shell.ProgramPath());
    if (commandLine.Silent) return RunUnattended(real, shell, state, log ? &*log : nullptr, layout, commandLine);

    std::optional<orvik::RecordingUi> recording;
    orvik::platform::UserInterface* ui = &real.Ui();
    if (log) ui = &recording.emplace(&real.Ui(), &*log);
    if (layout.ForSeveralIdes() && commandLine.Remove) {
        // Removal asks its questions in boxes of their own: no window is needed.
        orvik::platform::Platform boxes{real.AnsiRegistry(), real.WideRegistry(), real.Files(), real.ShellServices(),
                                        *ui};
        try {
            return Code(orvik::RunSeveral(boxes, state, layout, commandLine));
        } catch (const std::exception& error) {
            return Fail(*ui, error.what());
        }
    }
    // "/SMOKE": the window is built and shown with no box and no licence, then closed
    // at once; exit code 0 when the window could be shown (a start-up check for tests).
    const bool smoke = HasSwitch(arguments, "/SMOKE");
    orvik::RecordingUi quiet(nullptr, nullptr);
    orvik::platform::Platform platform{real.AnsiRegistry(), real.WideRegistry(), real.Files(), shell,
                                       smoke ? quiet : *ui};

    // Declared before the window: the window reads the form until it is destroyed.
    std::optional<orvik::TSetupForm> form;
    orvik::app::SetupWindow window(real.Ui());
    if (!window.Create()) return Fail(*ui, "The setup window could not be created.");

    orvik::SetupFormHooks hooks = window.Hooks();
    if (!smoke) {
        // The licence is agreed to before the window is shown for the first time.
        hooks.ShowLicenseDialog = [&window](const std::string& path, const std::string& bytes) {
            return orvik::app::TLicenseForm::Show(window.Handle(), path, bytes);
        };
    }
    try {
        form.emplace(platform, state, std::move(hooks));
        window.Attach(*form);
        form->FormCreate();
        if (smoke) {
            window.Render();
            window.Show(showCommand);
            ::PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
            orvik::app::RunSetupMessageLoop(window.Handle());
            return 0;
        }
        if (form->Terminated) return Code(form->ExitCode);
        window.Render();
        window.Show(showCommand);
        return orvik::app::RunSetupMessageLoop(window.Handle());
    } catch (const std::exception& error) {
        return Fail(*ui, error.what());
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    RestrictDllSearch();
    StartCommonControls();
    // COM stays up for the whole run: the shell link, the folder dialog and the
    // recycle bin all use it, and the shell caches objects of its first apartment.
    pw::ComScope com;

    pw::Win32Platform real;
    orvik::platform::Shell& realShell = real.ShellServices();
    const std::vector<std::string> arguments = realShell.Arguments();
    // "/CHECK": the distribution checker; no window, nothing changed.
    if (orvik::app::IsCheckMode(arguments)) return orvik::app::RunCheckMode(real, arguments);
    const orvik::SetupCommandLine commandLine = orvik::ParseCommandLine(arguments);

    // A removal from an installation's own uninstaller runs from a copy of it
    // (RemovalHandOver.h), which then is the installed program in all but its file.
    std::optional<orvik::app::SecondPhase> secondPhase;
    if (commandLine.Remove) {
        secondPhase = orvik::app::SecondPhase::FromEnvironment();
        if (secondPhase && !orvik::RunsFromUninstallerFolder(realShell, secondPhase->InstalledProgram()))
            secondPhase.reset();
        if (!secondPhase && orvik::RunsFromUninstallerFolder(realShell, realShell.ProgramPath())) {
            if (const std::optional<int> code = orvik::app::HandRemovalOver(pw::AnsiToWide(realShell.ProgramPath())))
                return *code;
        }
    }
    if (!secondPhase) return RunSetup(real, realShell, arguments, commandLine, showCommand);
    orvik::app::InstalledProgramShell installed(realShell, secondPhase->InstalledProgram());
    const int code = RunSetup(real, installed, arguments, commandLine, showCommand);
    secondPhase->Finish(code, real.Files());
    return code;
}
