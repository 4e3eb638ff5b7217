#include "platform/win32/Win32Shell.h"

#include "platform/win32/Handles.h"
#include "platform/win32/Win32Text.h"

#include <sddl.h>
#include <tlhelp32.h>

#include <memory>
#include <utility>
#include <vector>

namespace orvik::platform::win32 {
namespace {

// Calls of the GetWindowsDirectory kind: they return the length without the
// terminating zero on success, and the size needed including it when the buffer
// is too short (0 on failure).
template <class Call>
std::string ReadSizedText(Call call) {
    std::string buffer(MAX_PATH, '\0');
    for (int attempt = 0; attempt < 8; ++attempt) {
        const UINT length = call(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(static_cast<size_t>(length) + 1, '\0');
    }
    return {};
}

std::string WithoutTrailingBackslash(std::string path) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// The claim is the named mutex's existence: it lasts while a handle to it is open, so the system
// ends the claim of a process that ends, however it ends. Nobody waits on it.
class MutexClaim final : public UserClaim {
public:
    explicit MutexClaim(UniqueKernelHandle mutex) : mutex_(std::move(mutex)) {}

private:
    UniqueKernelHandle mutex_;
};

// The process's user as a SID text ("S-1-5-21-..."); empty when the token cannot tell.
std::wstring UserSidText() {
    UniqueKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return {};
    DWORD size = 0;
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    // TOKEN_USER holds pointers: the buffer is aligned for them.
    std::vector<void*> buffer((size + sizeof(void*) - 1) / sizeof(void*));
    if (!::GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) return {};
    const auto* user = static_cast<const TOKEN_USER*>(static_cast<void*>(buffer.data()));
    UniqueLocalMemory text;
    LPWSTR sid = nullptr;
    if (!::ConvertSidToStringSidW(user->User.Sid, &sid)) return {};
    text.Reset(sid);
    return sid;
}

}  // namespace

bool Win32Shell::RecycleFile(const std::string& path) {
    if (path.empty()) return false;
    // The recycle bin takes full paths only; a relative one would be deleted
    // outright. Wide throughout: the 8-bit functions stop at MAX_PATH, so a
    // changed source deep in a tree could not be recycled and would be deleted.
    const std::wstring wide = AnsiToWide(path);
    if (wide.empty()) return false;
    std::wstring full(wide.size() + MAX_PATH, L'\0');
    DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.assign(length + 1, L'\0');
        length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size()) return false;
    full.resize(length);
    full.push_back(L'\0');  // the list ends with two zeros: this one and c_str()'s

    // With these flags the shell deletes for good, without a word, where the
    // volume keeps no recycle bin (under Wine: where no trash folder can be
    // made). Such a volume answers no query about its bin, and a file the bin
    // took adds one to its items: anything else is no recycling.
    // Asked by the drive's root: the bin is the volume's.
    const std::wstring root = full.size() > 3 && full[1] == L':' ? full.substr(0, 3) : full;
    SHQUERYRBINFO before{};
    before.cbSize = sizeof before;
    if (FAILED(::SHQueryRecycleBinW(root.c_str(), &before))) return false;

    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = full.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    if (::SHFileOperationW(&operation) != 0 || operation.fAnyOperationsAborted) return false;
    if (::GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES) return false;

    SHQUERYRBINFO after{};
    after.cbSize = sizeof after;
    return SUCCEEDED(::SHQueryRecycleBinW(root.c_str(), &after)) && after.i64NumItems > before.i64NumItems;
}

bool Win32Shell::FindTopWindow(const std::string& title) { return ::FindWindowA(nullptr, title.c_str()) != nullptr; }

std::vector<std::string> Win32Shell::RunningProgramPaths() {
    std::vector<std::string> paths;
    UniqueFile snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));  // INVALID_HANDLE_VALUE on failure
    if (!snapshot) return paths;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry)) {
        // The limited right is granted for processes of other users and of the
        // other bitness too; processes that refuse even that are skipped.
        UniqueKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        if (!process) continue;
        std::wstring image(32768, L'\0');
        DWORD length = static_cast<DWORD>(image.size());
        if (!::QueryFullProcessImageNameW(process.Get(), 0, image.data(), &length)) continue;
        image.resize(length);
        const std::string path = WideToAnsi(image);
        if (!path.empty()) paths.push_back(path);
    }
    return paths;
}

bool Win32Shell::StartProgram(const std::string& commandLine) {
    std::string mutableLine = commandLine;  // CreateProcess may write into it
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return false;
    }
    UniqueKernelHandle processHandle(process.hProcess);
    UniqueKernelHandle threadHandle(process.hThread);
    return true;
}

bool Win32Shell::CreateShortcut(const ShortcutSpec& spec) {
    ComScope com;
    if (!com.Usable()) return false;
    ComPtr<IShellLinkA> link;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, link.Receive()))) {
        return false;
    }
    if (FAILED(link->SetPath(spec.target.c_str())) || FAILED(link->SetDescription(spec.description.c_str())) ||
        FAILED(link->SetArguments(spec.arguments.c_str())) ||
        FAILED(link->SetWorkingDirectory(spec.workingDir.c_str())) || FAILED(link->SetShowCmd(SW_SHOWNORMAL))) {
        return false;
    }
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.Receive()))) return false;
    const std::wstring linkPath = AnsiToWide(spec.linkPath);
    return !linkPath.empty() && SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
}

std::string Win32Shell::WindowsDir() {
    return WithoutTrailingBackslash(ReadSizedText([](char* b, UINT n) { return ::GetWindowsDirectoryA(b, n); }));
}

std::string Win32Shell::SystemDir() {
    return WithoutTrailingBackslash(ReadSizedText([](char* b, UINT n) { return ::GetSystemDirectoryA(b, n); }));
}

std::string Win32Shell::GetEnv(const std::string& name) {
    if (name.empty()) return {};
    return ReadSizedText([&name](char* b, UINT n) { return ::GetEnvironmentVariableA(name.c_str(), b, n); });
}

bool Win32Shell::IsElevated() {
    UniqueKernelHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return false;
    // Vista on: the token says whether it is the elevated one (UAC off: every
    // administrator's token is).
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    if (::GetTokenInformation(token.Get(), TokenElevation, &elevation, sizeof elevation, &size))
        return elevation.TokenIsElevated != 0;
    // Before Vista there is no split token: membership of Administrators decides.
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                    &administrators))
        return false;
    BOOL member = FALSE;
    const BOOL asked = ::CheckTokenMembership(nullptr, administrators, &member);
    ::FreeSid(administrators);
    return asked && member;
}

std::string Win32Shell::ProgramPath() {
    // GetModuleFileName returns the buffer size when it had to cut the path.
    std::string buffer(MAX_PATH, '\0');
    while (buffer.size() <= 0x8000) {
        const DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(buffer.size() * 2, '\0');
    }
    return {};
}

std::vector<std::string> Win32Shell::Arguments() {
    std::vector<std::string> all = SplitCommandLine(::GetCommandLineW());
    if (!all.empty()) all.erase(all.begin());
    return all;
}

std::vector<std::string> SplitCommandLine(const std::wstring& commandLine) {
    std::vector<std::string> result;
    // CommandLineToArgvW of an empty text answers with the program's own path instead.
    if (commandLine.find_first_not_of(L" \t") == std::wstring::npos) return result;
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(commandLine.c_str(), &count);
    UniqueLocalMemory owner(argv);
    if (argv == nullptr) return result;
    result.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) result.push_back(WideToAnsi(argv[i]));
    return result;
}

std::wstring Win32Shell::ToWide(const std::string& text) { return AnsiToWide(text); }

std::string Win32Shell::ToAnsi(const std::wstring& text) { return WideToAnsi(text); }

std::string Win32Shell::ErrorText(long error) {
    char* message = nullptr;
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&message), 0, nullptr);
    UniqueLocalMemory owner(message);
    if (length == 0 || message == nullptr) return {};
    std::string text(message, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::unique_ptr<UserClaim> Win32Shell::ClaimForUser(const std::string& name) {
    // A backslash may only end a namespace prefix.
    if (name.empty() || name.find('\\') != std::string::npos) return nullptr;
    const std::wstring wide = AnsiToWide(name);
    if (wide.empty()) return nullptr;
    // "Global\" and the user's SID: one name for every session of this user
    // (the journal in HKEY_CURRENT_USER is theirs in all of them), another
    // user's apart. Only this user may open it. Without the SID, the session's.
    const std::wstring sid = UserSidText();
    UniqueLocalMemory descriptor;
    if (!sid.empty())
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW((L"D:P(A;;GA;;;" + sid + L")").c_str(), SDDL_REVISION_1,
                                                               descriptor.Receive(), nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.Get(), FALSE};
    const std::wstring full = sid.empty() ? L"Local\\" + wide : L"Global\\" + wide + L"." + sid;
    // Another owner's mutex is opened (ERROR_ALREADY_EXISTS), or refused to us (ERROR_ACCESS_DENIED,
    // say from an elevated owner): both are a claim held elsewhere.
    UniqueKernelHandle mutex(::CreateMutexW(descriptor ? &attributes : nullptr, FALSE, full.c_str()));
    if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) return nullptr;
    return std::make_unique<MutexClaim>(std::move(mutex));
}

std::uint64_t Win32Shell::TickCount() { return ::GetTickCount64(); }

LocalTime Win32Shell::Now() {
    // The offset is what the time zone's rules make of this very moment
    // (daylight saving included), taken as the difference of the two clocks.
    SYSTEMTIME utc{}, local{};
    ::GetSystemTime(&utc);
    if (!::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    FILETIME utcFile{}, localFile{};
    ::SystemTimeToFileTime(&utc, &utcFile);
    ::SystemTimeToFileTime(&local, &localFile);
    auto ticks = [](const FILETIME& time) {
        return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                      time.dwLowDateTime);
    };
    constexpr long long kTicksPerMinute = 600000000LL;  // 100 ns ticks
    const long long difference = ticks(localFile) - ticks(utcFile);
    LocalTime now;
    now.year = local.wYear;
    now.month = local.wMonth;
    now.day = local.wDay;
    now.hour = local.wHour;
    now.minute = local.wMinute;
    now.second = local.wSecond;
    now.offsetMinutes =
        static_cast<int>((difference + (difference >= 0 ? 1 : -1) * kTicksPerMinute / 2) / kTicksPerMinute);
    return now;
}

std::string Win32Shell::UserName() {
    wchar_t name[257] = {};  // UNLEN + 1
    DWORD size = sizeof name / sizeof name[0];
    if (!::GetUserNameW(name, &size)) return {};
    const std::string user = ToAnsi(name);
    const std::string domain = GetEnv("USERDOMAIN");
    return domain.empty() ? user : domain + "\\" + user;
}

}  // namespace orvik::platform::win32
