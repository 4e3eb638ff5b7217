// What one installed file costs under Wine, call by call: copies a folder of
// N files the way the install run does and times each kind of call on its own
// (copy, attribute reads, attribute write, the time-of-day mark, the log
// entry in the registry), next to a plain CopyFile as xcopy does it, and the
// installer's own copy, which gives the attributes and the mark in its one pass,
// and that copy as the install's transaction places it: under a temporary name,
// then moved into place (by name, or as the install now does it: the open
// copy renamed).
//   StepCost <work folder> [files] [bytes]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

// windows.h names the A or W function MoveFile; here it is the file layer's.
#undef MoveFile
#include "platform/win32/Win32FileSystem.h"

namespace {

double Now() {
    static LARGE_INTEGER frequency{};
    if (frequency.QuadPart == 0) ::QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Report(const char* what, double ms, int files) {
    std::printf("%-44s %9.1f ms  %7.3f ms/file\n", what, ms, ms / files);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: StepCost <work folder> [files] [bytes]\n");
        return 2;
    }
    const std::string work = argv[1];
    const int files = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int bytes = argc > 3 ? std::atoi(argv[3]) : 15000;
    const std::string source = work + "\\src";
    const std::string plain = work + "\\plain";
    const std::string setup = work + "\\setup";
    const std::string placed = work + "\\placed";
    const std::string renamed = work + "\\renamed";
    const auto roots = {source, plain, setup, placed, renamed};
    for (const std::string& folder : {work, source, plain, setup, placed, renamed})
        ::CreateDirectoryA(folder.c_str(), nullptr);

    // 25 files a folder, as in the benchmark's distribution: Wine looks a new
    // name up in its whole folder, so crowded folders would cost more.
    std::vector<std::string> names;
    std::vector<std::string> folders;
    const std::string data(static_cast<size_t>(bytes), '\0');
    for (int i = 0; i < files; ++i) {
        if (i % 25 == 0) {
            folders.push_back("F" + std::to_string(i / 25));
            for (const std::string& root : roots) {
                ::CreateDirectoryA((root + "\\" + folders.back()).c_str(), nullptr);
            }
        }
        names.push_back(folders.back() + "\\file" + std::to_string(i) + ".dat");
        HANDLE file = ::CreateFileA((source + "\\" + names.back()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
        ::CloseHandle(file);
    }

    double start = Now();
    for (const std::string& name : names) {
        ::GetFileAttributesA((plain + "\\" + name).c_str());
        ::CopyFileA((source + "\\" + name).c_str(), (plain + "\\" + name).c_str(), FALSE);
    }
    Report("xcopy-like: exists test + CopyFile", Now() - start, files);

    start = Now();
    for (const std::string& name : names)
        ::CopyFileA((source + "\\" + name).c_str(), (setup + "\\" + name).c_str(), FALSE);
    Report("CopyFile alone", Now() - start, files);

    // The installer's copy over the same files, as the install run calls it:
    // attributes and the midnight mark on the copy's own handle.
    orvik::platform::win32::Win32FileSystem fileSystem;
    start = Now();
    for (const std::string& name : names)
        fileSystem.CopyFileAs(source + "\\" + name, setup + "\\" + name, FILE_ATTRIBUTE_ARCHIVE, 0x5A2B0000u, {});
    Report("installer's copy: data, attributes, mark", Now() - start, files);

    // The transaction's placement, into empty folders as a first install finds them.
    start = Now();
    for (const std::string& name : names)
        fileSystem.CopyFileAs(source + "\\" + name, placed + "\\" + name + ".setup~", FILE_ATTRIBUTE_ARCHIVE,
                              0x5A2B0000u, {});
    Report("installer's copy to a temporary name", Now() - start, files);
    start = Now();
    for (const std::string& name : names) fileSystem.MoveFile(placed + "\\" + name + ".setup~", placed + "\\" + name);
    Report("installer's MoveFile into place (write-through)", Now() - start, files);
    // The same rename back and forth without MOVEFILE_WRITE_THROUGH, for what the flag costs.
    start = Now();
    for (const std::string& name : names)
        ::MoveFileExA((placed + "\\" + name).c_str(), (placed + "\\" + name + ".setup~").c_str(), 0);
    Report("MoveFileEx without write-through", Now() - start, files);
    for (const std::string& name : names)
        ::MoveFileExA((placed + "\\" + name + ".setup~").c_str(), (placed + "\\" + name).c_str(), 0);
    // Both in one: written under the temporary name, and that open copy renamed into place.
    start = Now();
    for (const std::string& name : names)
        fileSystem.CopyFileIntoPlace(source + "\\" + name, renamed + "\\" + name + ".setup~", renamed + "\\" + name,
                                     FILE_ATTRIBUTE_ARCHIVE, 0x5A2B0000u, {});
    Report("installer's copy into place (open copy renamed)", Now() - start, files);

    // Setting the files aside, as the transaction does with what an upgrade
    // replaces: renamed into one folder of numbered places, or into folders of
    // 100 of them. Wine looks each new name up in the whole folder it goes to.
    const std::string flat = work + "\\aside";
    ::CreateDirectoryA(flat.c_str(), nullptr);
    start = Now();
    for (int i = 0; i < files; ++i) fileSystem.MoveFile(placed + "\\" + names[i], flat + "\\" + std::to_string(i + 1));
    Report("set aside: MoveFile into one folder", Now() - start, files);
    for (int i = 0; i < files; ++i)
        ::MoveFileExA((flat + "\\" + std::to_string(i + 1)).c_str(), (placed + "\\" + names[i]).c_str(), 0);
    ::RemoveDirectoryA(flat.c_str());
    const std::string grouped = work + "\\aside2";
    ::CreateDirectoryA(grouped.c_str(), nullptr);
    start = Now();
    for (int i = 0; i < files; ++i) {
        const std::string group = grouped + "\\" + std::to_string(i / 100);
        if (i % 100 == 0) ::CreateDirectoryA(group.c_str(), nullptr);
        fileSystem.MoveFile(placed + "\\" + names[i], group + "\\" + std::to_string(i + 1));
    }
    Report("set aside: into folders of 100", Now() - start, files);
    for (int i = 0; i < files; ++i) {
        const std::string group = grouped + "\\" + std::to_string(i / 100);
        ::MoveFileExA((group + "\\" + std::to_string(i + 1)).c_str(), (placed + "\\" + names[i]).c_str(), 0);
        if (i % 100 == 99 || i + 1 == files) ::RemoveDirectoryA(group.c_str());
    }
    ::RemoveDirectoryA(grouped.c_str());

    start = Now();
    for (const std::string& name : names) {
        for (int i = 0; i < 5; ++i) ::GetFileAttributesA((setup + "\\" + name).c_str());
    }
    Report("5 x GetFileAttributes", Now() - start, files);

    start = Now();
    for (const std::string& name : names) ::SetFileAttributesA((setup + "\\" + name).c_str(), FILE_ATTRIBUTE_ARCHIVE);
    Report("SetFileAttributes", Now() - start, files);

    start = Now();
    for (const std::string& name : names) {
        HANDLE file = ::CreateFileA((setup + "\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        FILETIME written{};
        ::GetFileTime(file, nullptr, nullptr, &written);
        written.dwLowDateTime &= ~0xFFFFFu;
        ::SetFileTime(file, nullptr, nullptr, &written);
        ::CloseHandle(file);
    }
    Report("time mark: open, get time, set time, close", Now() - start, files);

    // As deep as the install log's key.
    const wchar_t* key = L"Software\\OrvikBenchProbe\\Orvik\\Install\\DelphiDelphi XE7\\Log";
    start = Now();
    int n = 0;
    for (const std::string& name : names) {
        HKEY handle = nullptr;
        ::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &handle,
                          nullptr);
        const std::wstring value = L"File" + std::to_wstring(++n);
        const std::wstring text(name.begin(), name.end());
        ::RegSetValueExW(handle, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() * sizeof(wchar_t)));
        ::RegCloseKey(handle);
    }
    Report("log entry: create key, set value, close key", Now() - start, files);

    HKEY handle = nullptr;
    ::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &handle,
                      nullptr);
    start = Now();
    n = 0;
    for (const std::string& name : names) {
        const std::wstring value = L"Entry" + std::to_wstring(++n);
        const std::wstring text(name.begin(), name.end());
        ::RegSetValueExW(handle, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>(text.size() * sizeof(wchar_t)));
    }
    Report("log entry: set value on a key kept open", Now() - start, files);
    ::RegCloseKey(handle);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\OrvikBenchProbe");

    start = Now();
    for (const std::string& name : names) ::DeleteFileA((plain + "\\" + name).c_str());
    Report("DeleteFile", Now() - start, files);
    for (const std::string& name : names) {
        ::DeleteFileA((setup + "\\" + name).c_str());
        ::DeleteFileA((placed + "\\" + name).c_str());
        ::DeleteFileA((renamed + "\\" + name).c_str());
        ::DeleteFileA((source + "\\" + name).c_str());
    }
    for (const std::string& folder : folders) {
        for (const std::string& root : roots) ::RemoveDirectoryA((root + "\\" + folder).c_str());
    }
    for (const std::string& folder : roots) ::RemoveDirectoryA(folder.c_str());
    ::RemoveDirectoryA(work.c_str());
    return 0;
}
