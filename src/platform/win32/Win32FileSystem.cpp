#include "platform/win32/Win32FileSystem.h"

#include <cstddef>
#include <cstring>

#include "platform/Registry.h"

#include "platform/win32/Handles.h"
#include "platform/win32/LongPath.h"
#include "platform/win32/Win32Text.h"

namespace orvik::platform::win32 {
namespace {

// Last write time (UTC file time) as a packed local DOS date and time; none
// when the time lies outside the DOS range (before 1980 or after 2107).
// Local time by the time zone's rules for that date, not by today's bias
// (FileTimeToLocalFileTime): otherwise a file written in summer reads an hour
// off in winter, and the midnight mark a copy was given reads 23:00 or 01:00.
std::optional<std::uint32_t> ToDosTime(const FILETIME& utc) {
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    FILETIME localTime{};
    WORD date = 0;
    WORD time = 0;
    if (!::FileTimeToSystemTime(&utc, &universal) || !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) ||
        !::SystemTimeToFileTime(&local, &localTime) || !::FileTimeToDosDateTime(&localTime, &date, &time)) {
        return std::nullopt;
    }
    return (static_cast<std::uint32_t>(date) << 16) | time;
}

// The way back, by the rules of the same date: a mark set in winter for a file
// dated in summer reads back as set.
std::optional<FILETIME> FromDosTime(std::uint32_t dosTime) {
    FILETIME localTime{};
    SYSTEMTIME local{};
    SYSTEMTIME universal{};
    FILETIME utc{};
    if (!::DosDateTimeToFileTime(static_cast<WORD>(dosTime >> 16), static_cast<WORD>(dosTime & 0xFFFFu), &localTime) ||
        !::FileTimeToSystemTime(&localTime, &local) ||
        !::TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) || !::SystemTimeToFileTime(&universal, &utc)) {
        return std::nullopt;
    }
    return utc;
}

class Win32FileHandle final : public FileHandle {
public:
    explicit Win32FileHandle(UniqueFile file) : file_(std::move(file)) {}

    std::optional<std::uint32_t> GetDosTime() override {
        FILETIME written{};
        if (!::GetFileTime(file_.Get(), nullptr, nullptr, &written)) return std::nullopt;
        return ToDosTime(written);
    }

    bool SetDosTime(std::uint32_t dosTime) override {
        const auto utc = FromDosTime(dosTime);
        return utc && ::SetFileTime(file_.Get(), nullptr, nullptr, &*utc) != FALSE;
    }

private:
    UniqueFile file_;
};

long Result(BOOL ok) { return ok ? kErrorSuccess : LastErrorOr(kErrorAccessDenied); }

// Every call takes the wide function with the path in LongPathForm: the ...A
// functions stop at MAX_PATH whatever form the path has.
using WidePath = std::wstring;

DWORD AttributesOf(const WidePath& path) { return ::GetFileAttributesW(path.c_str()); }

// Windows refuses to overwrite, replace or open for writing a file marked
// read-only. Wine keeps that mark in the Unix permission bits, which a
// process running as root writes through; asking first keeps the Windows
// answer everywhere.
bool Exists(const WidePath& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool IsReadOnlyFile(const WidePath& path) {
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

constexpr DWORD kCopiedAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

}  // namespace

long Win32FileSystem::List(const std::string& pattern, std::vector<FindEntry>& entries) {
    entries.clear();
    WIN32_FIND_DATAW data{};
    UniqueFindHandle find(::FindFirstFileW(LongPatternForm(pattern).c_str(), &data));
    if (!find) {
        // Nothing matching, or no such folder: an empty listing. Anything else
        // (access denied, a network error) leaves the folder unknown.
        const DWORD error = ::GetLastError();
        const bool empty =
            error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES;
        return empty ? kErrorSuccess : static_cast<long>(error);
    }
    for (;;) {
        FindEntry entry;
        entry.name = WideToAnsi(data.cFileName);
        entry.attributes = data.dwFileAttributes;
        entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        entry.dosTime = ToDosTime(data.ftLastWriteTime).value_or(0);
        entries.push_back(std::move(entry));
        if (!::FindNextFileW(find.Get(), &data)) break;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_NO_MORE_FILES ? kErrorSuccess : static_cast<long>(error);
}

bool Win32FileSystem::FileExists(const std::string& path) {
    const DWORD attributes = AttributesOf(LongPathForm(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::FolderExists(const std::string& path) {
    const DWORD attributes = AttributesOf(LongPathForm(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::uint32_t Win32FileSystem::GetAttributes(const std::string& path) { return AttributesOf(LongPathForm(path)); }

bool Win32FileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) {
    return ::SetFileAttributesW(LongPathForm(path).c_str(), attributes) != FALSE;
}

std::string Win32FileSystem::LongPathName(const std::string& path) {
    const std::wstring given = LongPathForm(path);
    std::wstring longName(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD length = ::GetLongPathNameW(given.c_str(), longName.data(), static_cast<DWORD>(longName.size()));
        if (length == 0) return {};
        if (length < longName.size()) {
            longName.resize(length);
            // An extended prefix LongPathForm added is not part of the path the core knows.
            return WideToAnsi(given == AnsiToWide(path) ? longName : PlainForm(longName));
        }
        longName.assign(length, L'\0');  // too small: length is the size needed
    }
    return {};
}

long Win32FileSystem::CopyFile(const std::string& from, const std::string& to, bool overwrite) {
    const WidePath source = LongPathForm(from);
    const WidePath target = LongPathForm(to);
    // A missing source is reported first, as Windows opens the source first.
    if (overwrite && IsReadOnlyFile(target) && Exists(source)) return kErrorAccessDenied;
    if (!::CopyFileW(source.c_str(), target.c_str(), overwrite ? FALSE : TRUE)) return LastErrorOr(kErrorAccessDenied);
    // The copy carries the source's attributes; Wine leaves those of a file it
    // overwrote in place, so they are set again where they differ.
    const DWORD sourceAttributes = AttributesOf(source);
    const DWORD targetAttributes = AttributesOf(target);
    if (sourceAttributes != INVALID_FILE_ATTRIBUTES && targetAttributes != INVALID_FILE_ATTRIBUTES &&
        (sourceAttributes & kCopiedAttributes) != (targetAttributes & kCopiedAttributes)) {
        ::SetFileAttributesW(target.c_str(),
                             (targetAttributes & ~kCopiedAttributes) | (sourceAttributes & kCopiedAttributes));
    }
    return kErrorSuccess;
}

namespace {

// Attributes FILE_BASIC_INFO can give a file: everything but the kinds of file.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Copies the rest of Source into Target, telling Copied of each part written;
// the error of the read or write that failed.
long CopyData(HANDLE source, HANDLE target, std::vector<char>& buffer, const FileSystem::CopiedBytes& copied) {
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr))
            return LastErrorOr(kErrorAccessDenied);
        if (read == 0) return kErrorSuccess;
        DWORD written = 0;
        if (!::WriteFile(target, buffer.data(), read, &written, nullptr)) return LastErrorOr(kErrorDiskFull);
        if (written != read) return kErrorDiskFull;
        if (copied) copied(written);
    }
}

// Opens Source for reading and creates Target for its copy, with Access
// besides writing. A name that is normally free (Fresh: a temporary one) is
// created new without asking first; only one taken is asked about, as
// CopyFile's target is.
long OpenCopy(const WidePath& source, const WidePath& target, DWORD access, bool fresh, UniqueFile& in,
              UniqueFile& out) {
    const auto openSource = [&] {
        in.Reset(::CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        return in ? kErrorSuccess : LastErrorOr(kErrorFileNotFound);
    };
    if (fresh) {
        if (const long rc = openSource(); rc != kErrorSuccess) return rc;
        out.Reset(::CreateFileW(target.c_str(), GENERIC_WRITE | access, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (out) return kErrorSuccess;
        // Taken after all: the answer is what the overwrite below gives.
    }
    const DWORD existing = AttributesOf(target);
    const bool targetIsFile = existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // As CopyFile: a missing source is reported first, then a read-only target.
    if (targetIsFile && (existing & FILE_ATTRIBUTE_READONLY) != 0 && Exists(source)) return kErrorAccessDenied;
    if (!in)
        if (const long rc = openSource(); rc != kErrorSuccess) return rc;
    // Windows refuses to overwrite a hidden or system file with a create that
    // does not name those attributes; the wanted ones are set at the end anyway.
    const DWORD createAs =
        FILE_ATTRIBUTE_NORMAL | (targetIsFile ? existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) : 0);
    out.Reset(::CreateFileW(target.c_str(), GENERIC_WRITE | access, 0, nullptr, CREATE_ALWAYS,
                            createAs | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return out ? kErrorSuccess : LastErrorOr(kErrorAccessDenied);
}

// Writes a copy of Source at Target through handles of its own (OpenCopy):
// the data, then attributes and time in one call on the open copy. Out is the
// copy, still open, or closed when its attributes had to be set by name.
long WriteCopy(const WidePath& source, const WidePath& target, DWORD access, bool fresh, std::uint32_t attributes,
               std::optional<std::uint32_t> dosTime, const FileSystem::CopiedBytes& copied, std::vector<char>& buffer,
               UniqueFile& out) {
    UniqueFile in;
    if (const long rc = OpenCopy(source, target, access, fresh, in, out); rc != kErrorSuccess) return rc;

    if (buffer.empty()) buffer.resize(256 * 1024);
    if (const long error = CopyData(in.Get(), out.Get(), buffer, copied); error != kErrorSuccess) {
        // Half a file is no copy: it goes (the installer logged it before the copy,
        // so the removal takes it should this delete fail).
        out.Reset();
        ::DeleteFileW(target.c_str());
        return error;
    }

    FILE_BASIC_INFO basic{};
    basic.FileAttributes =
        (attributes & kSettableAttributes) != 0 ? attributes & kSettableAttributes : FILE_ATTRIBUTE_NORMAL;
    FILETIME written{};
    const std::optional<FILETIME> marked = dosTime ? FromDosTime(*dosTime) : std::nullopt;
    if (marked) {
        written = *marked;
    } else if (!::GetFileTime(in.Get(), nullptr, nullptr, &written)) {
        written = FILETIME{};  // 0 leaves the time as the system set it
    }
    basic.LastWriteTime.LowPart = written.dwLowDateTime;
    basic.LastWriteTime.HighPart = static_cast<LONG>(written.dwHighDateTime);
    if (!::SetFileInformationByHandle(out.Get(), FileBasicInfo, &basic, sizeof basic)) {
        // The time is the copy's own concern; the attributes are set by name.
        out.Reset();
        ::SetFileAttributesW(target.c_str(), basic.FileAttributes);
    }
    return kErrorSuccess;
}

// Renames an open file (opened with DELETE) to To, never over a file there.
// The name is a full path; its length is counted in bytes without the
// terminating null, which Windows and Wine still read the name up to.
long RenameOpenFile(HANDLE file, const WidePath& to) {
    const size_t nameBytes = to.size() * sizeof(wchar_t);
    std::vector<unsigned char> bytes(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(bytes.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, to.c_str(), nameBytes + sizeof(wchar_t));
    return Result(::SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(bytes.size())));
}

// The answers of a system or file system that cannot rename an open file.
bool RenameNotSupported(long error) {
    return error == ERROR_CALL_NOT_IMPLEMENTED || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER ||
           error == ERROR_INVALID_FUNCTION;
}

}  // namespace

long Win32FileSystem::CopyFileAs(const std::string& from, const std::string& to, std::uint32_t attributes,
                                 std::optional<std::uint32_t> dosTime, const CopiedBytes& copied) {
    UniqueFile out;
    return WriteCopy(LongPathForm(from), LongPathForm(to), 0, false, attributes, dosTime, copied, copyBuffer_, out);
}

long Win32FileSystem::CopyFileIntoPlace(const std::string& from, const std::string& temporary, const std::string& to,
                                        std::uint32_t attributes, std::optional<std::uint32_t> dosTime,
                                        const CopiedBytes& copied) {
    const WidePath held = LongPathForm(temporary);
    const WidePath place = LongPathForm(to);
    UniqueFile out;
    if (const long rc =
            WriteCopy(LongPathForm(from), held, DELETE, true, attributes, dosTime, copied, copyBuffer_, out);
        rc != kErrorSuccess)
        return rc;
    // The open copy renamed: one request, where a move by name opens the
    // file again, renames it and closes it.
    if (out) {
        const long rc = RenameOpenFile(out.Get(), place);
        if (!RenameNotSupported(rc)) return rc;
        out.Reset();
    }
    return MoveFile(temporary, to);
}

long Win32FileSystem::DeleteFile(const std::string& path) { return Result(::DeleteFileW(LongPathForm(path).c_str())); }

long Win32FileSystem::ReplaceFile(const std::string& from, const std::string& to) {
    const WidePath source = LongPathForm(from);
    const WidePath target = LongPathForm(to);
    if (IsReadOnlyFile(target) && Exists(source)) return kErrorAccessDenied;
    return Result(::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

long Win32FileSystem::MoveFile(const std::string& from, const std::string& to) {
    // No MOVEFILE_COPY_ALLOWED: another volume fails instead of costing a copy.
    return Result(::MoveFileExW(LongPathForm(from).c_str(), LongPathForm(to).c_str(), MOVEFILE_WRITE_THROUGH));
}

long Win32FileSystem::CreateFolder(const std::string& path) {
    return Result(::CreateDirectoryW(LongPathForm(path).c_str(), nullptr));
}

long Win32FileSystem::RemoveFolder(const std::string& path) {
    return Result(::RemoveDirectoryW(LongPathForm(path).c_str()));
}

std::unique_ptr<FileHandle> Win32FileSystem::OpenForUpdate(const std::string& path, long& error) {
    // No sharing while the file is open for update, as a read-write open of the
    // original tool does; others may still read it afterwards.
    const WidePath wide = LongPathForm(path);
    if (IsReadOnlyFile(wide)) {
        error = kErrorAccessDenied;
        return nullptr;
    }
    UniqueFile file(::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = LastErrorOr(kErrorAccessDenied);
        return nullptr;
    }
    error = kErrorSuccess;
    return std::make_unique<Win32FileHandle>(std::move(file));
}

long Win32FileSystem::ReadFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    UniqueFile file(::CreateFileW(LongPathForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return LastErrorOr(kErrorFileNotFound);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size)) return LastErrorOr(kErrorAccessDenied);
    if (size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > bytes.max_size() ||
        size.QuadPart > 0x7FFFFFFF) {
        return kErrorNotEnoughMemory;
    }
    std::string content(static_cast<size_t>(size.QuadPart), '\0');
    size_t done = 0;
    while (done < content.size()) {
        DWORD read = 0;
        const DWORD want = static_cast<DWORD>(content.size() - done);
        if (!::ReadFile(file.Get(), content.data() + done, want, &read, nullptr))
            return LastErrorOr(kErrorAccessDenied);
        if (read == 0) break;  // shrank while reading
        done += read;
    }
    content.resize(done);
    bytes = std::move(content);
    return kErrorSuccess;
}

long Win32FileSystem::WriteFile(const std::string& path, const std::string& bytes) {
    const WidePath wide = LongPathForm(path);
    if (IsReadOnlyFile(wide)) return kErrorAccessDenied;
    UniqueFile file(
        ::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return LastErrorOr(kErrorAccessDenied);
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        const size_t left = bytes.size() - done;
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        if (!::WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr)) return LastErrorOr(kErrorDiskFull);
        if (written == 0) return kErrorDiskFull;
        done += written;
    }
    return kErrorSuccess;
}

std::optional<std::uint64_t> Win32FileSystem::FreeBytes(const std::string& path) {
    // A folder name for the call must end in "\" (a share's root needs it).
    std::wstring folder = AnsiToWide(path);
    if (folder.empty()) return std::nullopt;
    if (folder.back() != L'\\') folder += L'\\';
    ULARGE_INTEGER freeToCaller{};
    if (!::GetDiskFreeSpaceExW(folder.c_str(), &freeToCaller, nullptr, nullptr)) return std::nullopt;
    return freeToCaller.QuadPart;
}

std::optional<std::uint64_t> Win32FileSystem::ClusterBytes(const std::string& root) {
    // GetDiskFreeSpace wants the root with its trailing "\"; its cluster counts
    // stop at 2 GB on large volumes, but the sizes of a sector and a cluster are right.
    std::wstring folder = AnsiToWide(root);
    if (folder.empty()) return std::nullopt;
    if (folder.back() != L'\\') folder += L'\\';
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!::GetDiskFreeSpaceW(folder.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return std::nullopt;
    const std::uint64_t cluster = std::uint64_t{sectorsPerCluster} * bytesPerSector;
    if (cluster == 0) return std::nullopt;
    return cluster;
}

}  // namespace orvik::platform::win32
