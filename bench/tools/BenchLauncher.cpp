// Starts a program under Windows (Wine) and measures it from the inside:
// wall time from CreateProcess to the end of the process, its exit code, and
// the peak working set it reached (polled through GetProcessMemoryInfo, since
// the numbers of a process that has ended may no longer be readable).
//
//   BenchLauncher run <program> [arguments...]
//       one run; prints "wall_ms=... exit=... peak_ws_kb=... peak_private_kb=..."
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

RunResult RunOnce(const std::vector<std::wstring>& arguments) {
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
    // Sampling every 50 ms costs the measured program next to nothing.
    while (::WaitForSingleObject(info.hProcess, 50) == WAIT_TIMEOUT) Sample(info.hProcess, result);
    ::QueryPerformanceCounter(&end);
    Sample(info.hProcess, result);
    ::GetExitCodeProcess(info.hProcess, &result.exitCode);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
    result.wallMs =
        1000.0 * static_cast<double>(end.QuadPart - begin.QuadPart) / static_cast<double>(frequency.QuadPart);
    return result;
}

void Print(const wchar_t* label, const RunResult& run) {
    std::wprintf(L"%lswall_ms=%.1f exit=%lu peak_ws_kb=%zu peak_private_kb=%zu\n", label, run.wallMs, run.exitCode,
                 static_cast<size_t>(run.peakWorkingSet / 1024), static_cast<size_t>(run.peakPrivate / 1024));
    std::fflush(stdout);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int Usage() {
    std::fwprintf(
        stderr,
        L"usage: BenchLauncher run <program> [arguments...]\n"
        L"       BenchLauncher alternate <rounds> <program A> [arguments...] -- <program B> [arguments...]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return Usage();
    const std::wstring mode = argv[1];
    if (mode == L"run") {
        const RunResult run = RunOnce(std::vector<std::wstring>(argv + 2, argv + argc));
        if (!run.started) return 1;
        Print(L"", run);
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
