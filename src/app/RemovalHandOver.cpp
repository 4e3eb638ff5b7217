#include "app/RemovalHandOver.h"

#include <cwchar>

#include "platform/win32/Win32Text.h"
#include "setup/LocalUninstaller.h"

namespace orvik::app {

namespace pw = platform::win32;

namespace {

// "<first phase's process id>|<pipe handle>|<installed program>": inherited
// by the second phase only, which clears it at once.
constexpr wchar_t kHandOverVariable[] = L"ORVIK_SETUP_REMOVAL";

std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

// The program's command line with the program itself replaced.
std::wstring CommandLineFor(const std::wstring& program) {
    const wchar_t* rest = ::GetCommandLineW();
    if (*rest == L'"') {
        const wchar_t* end = std::wcschr(rest + 1, L'"');
        rest = end ? end + 1 : rest + std::wcslen(rest);
    } else {
        while (*rest != L'\0' && *rest != L' ' && *rest != L'\t') ++rest;
    }
    return L"\"" + program + L"\"" + rest;
}

bool LiesIn(const std::wstring& path, const std::wstring& folder) {
    return path.size() >= folder.size() && ::_wcsnicmp(path.c_str(), folder.c_str(), folder.size()) == 0;
}

}  // namespace

std::optional<int> HandRemovalOver(const std::wstring& programPath) {
    const std::wstring temp = TempFolder();
    if (temp.empty()) return std::nullopt;
    const std::wstring copy = temp + L"OrvikSetup-" + std::to_wstring(::GetCurrentProcessId()) + L".exe";
    ::DeleteFileW(copy.c_str());  // left by an earlier process of this id
    if (!::CopyFileW(programPath.c_str(), copy.c_str(), TRUE)) return std::nullopt;

    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    // The copy goes when its last handle closes: this one, which the second
    // phase inherits and holds until it ends. Windows runs a program from a
    // file opened so, as every open of it shares deletion.
    pw::UniqueFile deleteOnClose(::CreateFileW(copy.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherited,
                                               OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    // Else at the next restart (this works for administrators only).
    if (!deleteOnClose) ::MoveFileExW(copy.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    const auto giveUp = [&]() -> std::optional<int> {
        if (!deleteOnClose) ::DeleteFileW(copy.c_str());
        return std::nullopt;
    };

    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return giveUp();
    pw::UniqueFile reader(readEnd);
    pw::UniqueFile writer(writeEnd);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    const std::wstring value = std::to_wstring(::GetCurrentProcessId()) + L"|" +
                               std::to_wstring(reinterpret_cast<std::uintptr_t>(writeEnd)) + L"|" + programPath;
    ::SetEnvironmentVariableW(kHandOverVariable, value.c_str());
    // The uninstaller's folder must not be the second phase's current folder,
    // or it could not be removed.
    std::wstring current(MAX_PATH + 1, L'\0');
    current.resize(::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));
    const std::wstring folder = programPath.substr(0, programPath.find_last_of(L'\\') + 1);
    const std::wstring startIn = current.empty() || LiesIn(current + L"\\", folder) ? temp : current;

    std::wstring commandLine = CommandLineFor(copy);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    const BOOL ok = ::CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                     startIn.c_str(), &startup, &started);
    ::SetEnvironmentVariableW(kHandOverVariable, nullptr);
    if (!ok) return giveUp();
    pw::UniqueKernelHandle process(started.hProcess);
    pw::UniqueKernelHandle thread(started.hThread);
    writer.Reset();
    deleteOnClose.Reset();

    DWORD code = 0;
    DWORD read = 0;
    if (::ReadFile(reader.Get(), &code, sizeof code, &read, nullptr) && read == sizeof code)
        return static_cast<int>(code);
    // It ended without a word: its own exit code is the removal's.
    ::WaitForSingleObject(process.Get(), INFINITE);
    if (!::GetExitCodeProcess(process.Get(), &code)) return std::nullopt;
    return static_cast<int>(code);
}

std::optional<SecondPhase> SecondPhase::FromEnvironment() {
    std::wstring value(32768, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(kHandOverVariable, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0 || length >= value.size()) return std::nullopt;
    value.resize(length);
    // Nothing this phase starts is a second phase.
    ::SetEnvironmentVariableW(kHandOverVariable, nullptr);
    const size_t first = value.find(L'|');
    const size_t second = first == std::wstring::npos ? first : value.find(L'|', first + 1);
    if (second == std::wstring::npos) return std::nullopt;
    SecondPhase phase;
    try {
        const DWORD processId = static_cast<DWORD>(std::stoul(value.substr(0, first)));
        const auto pipe = static_cast<std::uintptr_t>(std::stoull(value.substr(first + 1, second - first - 1)));
        phase.firstPhase_.Reset(::OpenProcess(SYNCHRONIZE, FALSE, processId));
        phase.result_.Reset(reinterpret_cast<HANDLE>(pipe));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    phase.installedProgram_ = pw::WideToAnsi(value.substr(second + 1));
    if (phase.installedProgram_.empty()) return std::nullopt;
    return phase;
}

void SecondPhase::Finish(int exitCode, platform::FileSystem& files) {
    const DWORD code = static_cast<DWORD>(exitCode);
    DWORD written = 0;
    if (result_) ::WriteFile(result_.Get(), &code, sizeof code, &written, nullptr);
    result_.Reset();
    if (firstPhase_) ::WaitForSingleObject(firstPhase_.Get(), 60 * 1000);
    // An incomplete or declined removal keeps its uninstaller for the next attempt.
    if (exitCode != 0) return;
    const UninstallerLeftovers leftovers = LeftoversOf(installedProgram_);
    if (leftovers.folders.empty()) return;
    // Windows lets go of an ended program's file a moment after the end.
    for (int attempt = 0; attempt < 40 && !DeleteLeftovers(files, leftovers); ++attempt) ::Sleep(250);
}

}  // namespace orvik::app
