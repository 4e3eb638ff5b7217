// Setup.exe: start-up and the message loop.
#include "app/MainWindow.h"
#include "common/Text.h"
#include "platform/win32/Win32Platform.h"

namespace {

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
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);
}

// "/SMOKE": show the window and close it at once (start-up check under test).
bool HasSwitch(const std::vector<std::string>& arguments, const char* name) {
    for (const std::string& argument : arguments) {
        if (orvik::SameTextAscii(argument, name)) return true;
    }
    return false;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
    RestrictDllSearch();
    StartCommonControls();
    // COM stays up for the whole run: the shell link, the folder dialog and the
    // recycle bin all use it, and the shell caches objects of its first apartment.
    orvik::platform::win32::ComScope com;

    orvik::platform::win32::Win32Platform platform;
    const bool smoke = HasSwitch(platform.ShellServices().Arguments(), "/SMOKE");

    orvik::app::MainWindow window(platform.Ui());
    if (!window.Create()) return 1;
    window.Show(showCommand);
    if (smoke) ::PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
    return orvik::app::RunMessageLoop(window.Handle());
}
