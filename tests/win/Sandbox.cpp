/*
 * Sets up temporary registry keys, files and folders for tests and undoes them when the owning
 * object is destroyed. Constructors note what was there beforehand and what they made themselves,
 * and destructors use those notes to restore or delete. Scratch keys and scratch folders draw
 * their names from one process-wide counter, and the folder fixtures share RemoveTree for
 * deletion. The trash lookup reads Wine's info files, decodes the stored paths and compares them
 * with the result of UnixPath. A failed setup of the registry sandbox or the trash shows only
 * through Ready or Usable, so ask before relying on them.
 */
#include "win/Sandbox.h"

#include <gtest/gtest.h>

#include <atomic>

#include "common/StringList.h"
#include "common/Text.h"
#include "platform/win32/Win32Text.h"

namespace orvik::wintest {
namespace pw = platform::win32;
namespace {

// The process id keeps test programs running at the same time apart, and the counter keeps names
// apart within one process: process 1234 gets "1234-1", then "1234-2". The counter is atomic so
// threads cannot draw the same number.
std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    return std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

std::string EnvironmentValue(const char* name) {
    char buffer[32768];
    // With a buffer that is too small, Windows returns the size needed instead of the length
    // copied, hence the upper check. An unset variable gives 0, so unset and empty look alike to
    // the caller.
    const DWORD length = ::GetEnvironmentVariableA(name, buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

template <class Function>
Function Kernel32Export(const char* name) {
    // GetModuleHandleA takes no reference on the module, so there is nothing to free here. The
    // result is null when the export does not exist, and callers must test for that.
    HMODULE kernel32 = ::GetModuleHandleA("kernel32.dll");
    return kernel32 != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(kernel32, name)))
                               : nullptr;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The trash stores original paths URL-escaped.
std::string PercentDecode(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign without two hex digits after it is kept as it stands. "%20" becomes one
        // space, while "%2" at the end of the text and "%zz" pass through unchanged.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
            result += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::string ReadBytes(const std::string& path) {
    // Sharing both read and write lets the file be read while another handle still has it open for
    // writing. A file that cannot be opened gives the same empty result as an empty file.
    pw::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    return bytes;
}

// Works from the far end back to the first existing parent, then creates folders on the way out.
// For "C:\A\B" with neither present, it calls itself for "C:\A", creates that, then creates B.
bool CreateFolderPath(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    // An existing path counts as success only when it is a folder; a file of that name makes the
    // whole call fail.
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const size_t slash = path.find_last_of('\\');
    // The backslash of "C:\A" is at index 2, so the recursion stops there and never tries to
    // create the drive itself.
    if (slash != std::string::npos && slash > 2 && !CreateFolderPath(path.substr(0, slash))) return false;
    // Another process may create the folder after the attribute check above, so "already exists"
    // is accepted as success.
    return ::CreateDirectoryA(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

bool RunningUnderWine() {
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string UnixPath(const std::string& windowsPath) {
    using Fn = char*(CDECL*)(const WCHAR*);
    // Looked up once for the whole process; on real Windows the export is absent and the result is
    // an empty path.
    static const auto toUnix = Kernel32Export<Fn>("wine_get_unix_file_name");
    if (toUnix == nullptr) return {};
    const std::wstring wide = pw::AnsiToWide(windowsPath);
    char* unixPath = toUnix(wide.c_str());
    if (unixPath == nullptr) return {};
    // Wine allocates the returned text on the process heap and the caller owns it, so it is copied
    // before being freed.
    std::string result(unixPath);
    ::HeapFree(::GetProcessHeap(), 0, unixPath);
    return result;
}

RegistrySandbox::RegistrySandbox() : path_("Software\\OrvikTestSandbox\\" + UniqueSuffix()) {
    const std::string currentUser = path_ + "\\HKCU";
    const std::string localMachine = path_ + "\\HKLM";
    // Both scratch keys are opened before either root is redirected. If HKEY_CURRENT_USER were
    // redirected first, the second path would be created inside the first scratch key.
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, currentUser.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          currentUser_.Receive(), nullptr) != ERROR_SUCCESS ||
        ::RegCreateKeyExA(HKEY_CURRENT_USER, localMachine.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          localMachine_.Receive(), nullptr) != ERROR_SUCCESS) {
        return;
    }
    ready_ = ::RegOverridePredefKey(HKEY_CURRENT_USER, currentUser_.Get()) == ERROR_SUCCESS &&
             ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, localMachine_.Get()) == ERROR_SUCCESS;
}

// The redirections must end first: while HKEY_CURRENT_USER still points at the scratch key, path_
// would be looked up below that key and the real tree would stay behind. The calls are also right
// after a constructor that stopped halfway, since passing null just restores the default.
RegistrySandbox::~RegistrySandbox() {
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    currentUser_.Reset();
    localMachine_.Reset();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    // The common parent goes when no other sandbox is using it.
    ::RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\OrvikTestSandbox");
}

ScratchFolder::ScratchFolder(const std::string& prefix, const std::string& base) {
    std::string parent = base;
    if (parent.empty()) {
        char temp[MAX_PATH + 1] = {};
        const DWORD length = ::GetTempPathA(sizeof temp, temp);
        parent = length > 0 && length < sizeof temp ? std::string(temp, length) : std::string("C:\\");
    }
    // A unique name means the folder starts out empty and that deleting it takes nothing belonging
    // to another test.
    path_ = AddBackslash(parent) + prefix + "-" + UniqueSuffix();
    CreateFolderPath(path_);
}

ScratchFolder::~ScratchFolder() { RemoveTree(path_); }

ScopedFile::ScopedFile(const std::string& path) : path_(path) {
    // Whether the file existed is stored apart from its bytes, because an empty file and a missing
    // one both leave before_ empty.
    existed_ = ::GetFileAttributesA(path_.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (existed_) before_ = ReadBytes(path_);
    // One level at a time, remembering the folders that are new.
    const std::string folder = ExtractFilePath(path_);
    for (size_t at = folder.find('\\'); at != std::string::npos; at = folder.find('\\', at + 1)) {
        const std::string level = folder.substr(0, at + 1);
        // CreateDirectoryA succeeds only for a folder that was not there, so created_ lists just
        // the new ones, outermost first. The size check skips a drive root such as "C:\".
        if (level.size() > 3 && ::CreateDirectoryA(level.c_str(), nullptr)) created_.push_back(level);
    }
}

ScopedFile::~ScopedFile() {
    ::SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The attributes were reset just before because a read-only file can be neither overwritten
    // nor deleted.
    if (existed_) {
        WriteBytes(path_, before_);
    } else {
        ::DeleteFileA(path_.c_str());
    }
    // Deepest folder first, since RemoveDirectoryA refuses a folder that is not empty. For the
    // same reason, a folder in which something else has put a file stays.
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) ::RemoveDirectoryA(it->c_str());
}

ScopedFolder::ScopedFolder(const std::string& path) : path_(path) {
    const std::string folder = AddBackslash(path_);
    // The search starts behind "C:\", and the added backslash makes the last folder a level too:
    // "C:\A\B" gives "C:\A" and then "C:\A\B". Only the first one newly made is remembered, as
    // removing it takes the rest along.
    for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1)) {
        const std::string level = folder.substr(0, at);
        if (::CreateDirectoryA(level.c_str(), nullptr) && outermostMade_.empty()) outermostMade_ = level;
    }
}

ScopedFolder::~ScopedFolder() {
    if (!outermostMade_.empty()) RemoveTree(outermostMade_);
}

void RemoveTree(const std::string& path) {
    if (path.size() < 4) return;  // never a drive root
    WIN32_FIND_DATAA data{};
    pw::UniqueFindHandle find(::FindFirstFileA((path + "\\*").c_str(), &data));
    if (find) {
        do {
            const std::string name = data.cFileName;
            // Following "." or ".." would recurse into the same folder without end or climb out of
            // the tree.
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            ::SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                ::DeleteFileA(child.c_str());
            }
        } while (::FindNextFileA(find.Get(), &data));
    }
    // An open search handle keeps the folder in use, so it is closed before the folder is removed.
    find.Reset();
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryA(path.c_str());
}

void SeedString(HKEY root, const std::string& path, const std::string& name, const std::string& text) {
    pw::UniqueHKey key;
    // A failed ASSERT leaves only this function. The test is marked as failed, but the caller
    // carries on unless it checks for the failure itself.
    ASSERT_EQ(::RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr,
                                key.Receive(), nullptr),
              ERROR_SUCCESS)
        << path;
    ASSERT_EQ(::RegSetValueExA(key.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS)
        << path << " " << name;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    // CREATE_ALWAYS replaces the old content, and the share mode of 0 makes the open fail while
    // another handle has the file open.
    pw::UniqueFile file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

WineTrash::WineTrash() {
    if (!RunningUnderWine()) return;
    // Wine's shell puts the bin below the home folder, which Wine hands its
    // programs as WINEHOMEDIR (\??\Z:\home\user), not as HOME.
    std::string home = EnvironmentValue("WINEHOMEDIR");
    if (home.rfind("\\??\\", 0) == 0) home.erase(0, 4);
    if (home.empty()) return;
    const std::string trash = RemoveBackslash(home) + "\\.local\\share\\Trash";
    if (!CreateFolderPath(trash + "\\files") || !CreateFolderPath(trash + "\\info")) return;
    // Set only after both folders are known to exist. Each earlier return leaves files_ empty,
    // which is what Usable tests.
    files_ = trash + "\\files";
    info_ = trash + "\\info";
}

std::vector<WineTrash::Entry> WineTrash::Entries() const {
    std::vector<Entry> entries;
    if (!Usable()) return entries;
    WIN32_FIND_DATAA data{};
    pw::UniqueFindHandle find(::FindFirstFileA((info_ + "\\*.trashinfo").c_str(), &data));
    if (!find) return entries;
    do {
        const std::string infoName = data.cFileName;
        Entry entry;
        entry.infoFile = info_ + "\\" + infoName;
        // The info file carries the name of the trashed file plus a suffix: "A.dcu.trashinfo"
        // describes "A.dcu" in the files folder.
        entry.trashedFile = files_ + "\\" + infoName.substr(0, infoName.size() - std::string(".trashinfo").size());
        StringList lines;
        lines.SetText(ReadBytes(entry.infoFile));
        for (const std::string& line : lines.Lines()) {
            // An info file without a Path line gives an entry with an empty original, which
            // neither Holds nor Purge can match.
            if (line.rfind("Path=", 0) == 0) entry.original = PercentDecode(line.substr(5));
        }
        entries.push_back(std::move(entry));
    } while (::FindNextFileA(find.Get(), &data));
    return entries;
}

bool WineTrash::Holds(const std::string& folder, const std::string& fileName) const {
    const std::string expected = UnixPath(AddBackslash(folder) + fileName);
    if (expected.empty()) return false;
    for (const Entry& entry : Entries()) {
        // Both halves are required: an info file left over without its trashed file does not count
        // as holding it.
        if (entry.original == expected && ::GetFileAttributesA(entry.trashedFile.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return true;
        }
    }
    return false;
}

void WineTrash::Purge(const std::string& folder) const {
    const std::string prefix = UnixPath(folder);
    if (prefix.empty()) return;
    for (const Entry& entry : Entries()) {
        // The added slash limits the match to what lay inside the folder: "/tmp/a" matches
        // "/tmp/a/x" but not "/tmp/ab/x". Entries has finished its directory search by now, so
        // deleting here does not disturb it.
        if (entry.original.rfind(prefix + "/", 0) != 0) continue;
        const DWORD attributes = ::GetFileAttributesA(entry.trashedFile.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            RemoveTree(entry.trashedFile);
        } else {
            ::SetFileAttributesA(entry.trashedFile.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileA(entry.trashedFile.c_str());
        }
        ::DeleteFileA(entry.infoFile.c_str());
    }
}

}  // namespace orvik::wintest
