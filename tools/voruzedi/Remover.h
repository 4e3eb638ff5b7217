// voRuzedi: removes one add-on installation that the setup program recorded
// under HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<KeyName>:
// the files of its "Setup" lists ("File<n>" = path + " [stamp]"), then the
// folders of its "Dir<n>" values that are empty (deepest first), then the
// entry. Header-only so that the Windows tests can call it in-process.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace voruzedi {

// Exit codes of voRuzedi.exe.
enum ExitCode : int {
    kRemoved = 0,      // files, empty folders and the entry are gone
    kUsage = 1,        // no key name given
    kNoEntry = 2,      // no such entry (or no rights to open it)
    kFilesRemain = 3,  // some recorded files could not be deleted; entry kept for another try
};

inline constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// The setup program is a 32-bit program: its HKLM\SOFTWARE lies in the 32-bit
// view, whichever build of the remover reads it.
inline constexpr REGSAM kView = KEY_WOW64_32KEY;

struct Outcome {
    int exitCode = kNoEntry;
    int filesDeleted = 0;
    int filesLeft = 0;
    int foldersRemoved = 0;
};

// Closes an HKEY on scope exit.
class Key {
public:
    Key() = default;
    ~Key() {
        if (key_ != nullptr) ::RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* Receive() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// A REG_SZ value's text, or false when it is missing or no text.
inline bool ReadText(HKEY key, const std::string& name, std::string& text) {
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    std::string buffer(size + 1, '\0');
    if (::RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    buffer.resize(std::min<size_t>(size, buffer.size()));
    text = buffer.substr(0, buffer.find('\0'));
    return true;
}

// The values Prefix1, Prefix2, ... up to the first missing number.
inline std::vector<std::string> ReadList(HKEY key, const char* prefix) {
    std::vector<std::string> entries;
    std::string text;
    for (int n = 1; ReadText(key, prefix + std::to_string(n), text); ++n) entries.push_back(text);
    return entries;
}

// A recorded file entry's path: the text before its " [stamp]".
inline std::string EntryPath(const std::string& entry) { return entry.substr(0, entry.find(" [")); }

inline bool FileGone(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

inline Outcome RemoveAddOn(const std::string& keyName) {
    Outcome outcome;
    if (keyName.empty() || keyName.find('\\') != std::string::npos) {
        outcome.exitCode = keyName.empty() ? kUsage : kNoEntry;
        return outcome;
    }
    const std::string entryPath = std::string(kUninstallKey) + "\\" + keyName;
    std::vector<std::string> files;
    std::vector<std::string> folders;
    {
        Key entry;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, entryPath.c_str(), 0, KEY_READ | kView, entry.Receive()) !=
            ERROR_SUCCESS)
            return outcome;
        Key setup;
        if (::RegOpenKeyExA(entry.Get(), "Setup", 0, KEY_READ | kView, setup.Receive()) == ERROR_SUCCESS) {
            files = ReadList(setup.Get(), "File");
            folders = ReadList(setup.Get(), "Dir");
        }
    }

    for (const std::string& entry : files) {
        const std::string path = EntryPath(entry);
        if (FileGone(path)) continue;
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (::DeleteFileA(path.c_str())) {
            ++outcome.filesDeleted;
        } else {
            ++outcome.filesLeft;
        }
    }

    // Deepest first, so a folder's recorded subfolders go before it; folders
    // that still hold something (the user's own files) stay.
    std::sort(folders.begin(), folders.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& folder : folders)
        if (::RemoveDirectoryA(folder.c_str())) ++outcome.foldersRemoved;

    if (outcome.filesLeft > 0) {
        outcome.exitCode = kFilesRemain;
        return outcome;
    }
    Key uninstall;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_ALL_ACCESS | kView, uninstall.Receive()) ==
        ERROR_SUCCESS) {
        ::RegDeleteKeyExA(uninstall.Get(), (keyName + "\\Setup").c_str(), kView, 0);
        ::RegDeleteKeyExA(uninstall.Get(), keyName.c_str(), kView, 0);
    }
    outcome.exitCode = kRemoved;
    return outcome;
}

// The key name from the command line: Programs and Features passes it as one
// argument in double quotes; words given without quotes are joined by blanks.
inline std::string KeyNameFromArguments(int argc, char** argv) {
    std::string name;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) name += ' ';
        name += argv[i];
    }
    return name;
}

}  // namespace voruzedi
