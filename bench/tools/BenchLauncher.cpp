// Starts a program under Windows (Wine) and measures it from the inside:
// wall time from CreateProcess to the end of the process, its exit code, and
// the peak working set it reached (polled through GetProcessMemoryInfo, since
// the numbers of a process that has ended may no longer be readable).
//
//   BenchLauncher run [--hold <file>] [--mark <HKCU key> <value>] <program> [arguments...]
//       one run; prints "wall_ms=... exit=... peak_ws_kb=... peak_private_kb=..."
//       --hold: <file> is kept open for the run without FILE_SHARE_DELETE, as a
//       running program holds its file: it cannot be renamed or deleted meanwhile.
//       --mark: the registry value is watched (every 10 ms) and the time it first
//       appears is printed too: "mark_ms=... after_mark_ms=..." (from the start,
//       and from the mark to the end; -1 when it never appeared).
//   BenchLauncher alternate <rounds> <program A> [arguments...] -- <program B> [arguments...]
//       A and B in turn, <rounds> times each; prints every run and the medians
//
// The timing starts before CreateProcess, so process creation counts for both
// sides alike; Wine's own start-up of the launcher does not count at all.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct RunResult {
    double wallMs = 0;
    double markMs = -1;
    DWORD exitCode = 0;
    SIZE_T peakWorkingSet = 0;
    SIZE_T peakPrivate = 0;
    bool started = false;
};

// Quotes an argument the way CommandLineToArgvW reads it back.
std::wstring Quote(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            quoted.append(backslashes * 2 + 1, L'\\');
        else
            quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring JoinCommand(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (const std::wstring& argument : arguments) {
        if (!line.empty()) line += L' ';
        line += Quote(argument);
    }
    return line;
}

void Sample(HANDLE process, RunResult& result) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (::GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        result.peakWorkingSet = std::max(result.peakWorkingSet, counters.PeakWorkingSetSize);
        result.peakPrivate = std::max(result.peakPrivate, counters.PeakPagefileUsage);
    }
}

// A registry value under HKEY_CURRENT_USER whose first appearance marks a moment of the run.
struct Mark {
    std::wstring key;
    std::wstring value;
    bool Wanted() const { return !key.empty(); }
    bool Present() const {
        HKEY handle = nullptr;
        // The 32-bit view: the one the product writes (HKCU\Software is shared by both anyway).
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, &handle) !=
            ERROR_SUCCESS)
            return false;
        const bool present =
            ::RegQueryValueExW(handle, value.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        ::RegCloseKey(handle);
        return present;
    }
};

double MsBetween(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency) {
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

RunResult RunOnce(const std::vector<std::wstring>& arguments, const Mark& mark = {}) {
    RunResult result;
    std::wstring line = JoinCommand(arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info{};
    LARGE_INTEGER frequency{}, begin{}, end{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&begin);
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", line.c_str(), ::GetLastError());
        return result;
    }
    result.started = true;
    // Sampling every 50 ms costs the measured program next to nothing; a mark
    // is looked for every 10 ms until it is seen.
    LARGE_INTEGER lastSample = begin;
    const double waitMs = mark.Wanted() ? 10 : 50;
    while (::WaitForSingleObject(info.hProcess, static_cast<DWORD>(waitMs)) == WAIT_TIMEOUT) {
        LARGE_INTEGER now{};
        ::QueryPerformanceCounter(&now);
        if (result.markMs < 0 && mark.Wanted() && mark.Present()) result.markMs = MsBetween(begin, now, frequency);
        if (MsBetween(lastSample, now, frequency) >= 50) {
            Sample(info.hProcess, result);
            lastSample = now;
        }
    }
    ::QueryPerformanceCounter(&end);
    Sample(info.hProcess, result);
    ::GetExitCodeProcess(info.hProcess, &result.exitCode);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    result.wallMs = MsBetween(begin, end, frequency);
    return result;
}

void Print(const wchar_t* label, const RunResult& run, bool withMark = false) {
    std::wprintf(L"%lswall_ms=%.1f exit=%lu peak_ws_kb=%zu peak_private_kb=%zu", label, run.wallMs, run.exitCode,
                 static_cast<size_t>(run.peakWorkingSet / 1024), static_cast<size_t>(run.peakPrivate / 1024));
    if (withMark)
        std::wprintf(L" mark_ms=%.1f after_mark_ms=%.1f", run.markMs, run.markMs < 0 ? -1.0 : run.wallMs - run.markMs);
    std::wprintf(L"\n");
    std::fflush(stdout);
}

// Closes the held file when the run is over.
struct HeldFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    HeldFile() = default;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int Usage() {
    std::fwprintf(
        stderr,
        L"usage: BenchLauncher run [--hold <file>] [--mark <HKCU key> <value>] <program> [arguments...]\n"
        L"       BenchLauncher alternate <rounds> <program A> [arguments...] -- <program B> [arguments...]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return Usage();
    const std::wstring mode = argv[1];
    if (mode == L"run") {
        int first = 2;
        HeldFile held;
        Mark mark;
        while (first < argc) {
            if (std::wcscmp(argv[first], L"--hold") == 0 && first + 1 < argc) {
                held.handle = ::CreateFileW(argv[first + 1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (held.handle == INVALID_HANDLE_VALUE) {
                    std::fwprintf(stderr, L"cannot hold %ls (error %lu)\n", argv[first + 1], ::GetLastError());
                    return 1;
                }
                first += 2;
            } else if (std::wcscmp(argv[first], L"--mark") == 0 && first + 2 < argc) {
                mark.key = argv[first + 1];
                mark.value = argv[first + 2];
                first += 3;
            } else {
                break;
            }
        }
        if (first >= argc) return Usage();
        const RunResult run = RunOnce(std::vector<std::wstring>(argv + first, argv + argc), mark);
        if (!run.started) return 1;
        Print(L"", run, mark.Wanted());
        return 0;
    }
    if (mode != L"alternate" || argc < 6) return Usage();
    const int rounds = std::max(1, _wtoi(argv[2]));
    std::vector<std::wstring> a, b;
    bool second = false;
    for (int i = 3; i < argc; ++i) {
        if (!second && std::wcscmp(argv[i], L"--") == 0)
            second = true;
        else
            (second ? b : a).push_back(argv[i]);
    }
    if (a.empty() || b.empty()) return Usage();
    std::vector<double> timesA, timesB;
    // One run of each first, not counted: caches and Wine's DLLs warm up.
    RunOnce(a);
    RunOnce(b);
    for (int round = 0; round < rounds; ++round) {
        const RunResult runA = RunOnce(a);
        const RunResult runB = RunOnce(b);
        if (!runA.started || !runB.started) return 1;
        Print(L"A ", runA);
        Print(L"B ", runB);
        timesA.push_back(runA.wallMs);
        timesB.push_back(runB.wallMs);
    }
    std::wprintf(L"median_a_ms=%.1f median_b_ms=%.1f min_a_ms=%.1f min_b_ms=%.1f max_a_ms=%.1f max_b_ms=%.1f\n",
                 Median(timesA), Median(timesB), *std::min_element(timesA.begin(), timesA.end()),
                 *std::min_element(timesB.begin(), timesB.end()), *std::max_element(timesA.begin(), timesA.end()),
                 *std::max_element(timesB.begin(), timesB.end()));
    return 0;
}
