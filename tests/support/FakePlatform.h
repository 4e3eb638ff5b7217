// In-memory Windows for tests: a registry tree that lists values in creation
// order (as Windows does), a file tree with attributes and DOS times, a shell
// with recorded actions, scripted answers for questions, and fault injection:
// any platform call can be told to fail, or the "process" can be stopped there.
//
// Fault injection. Every seam call (each method of each service) first calls
// FaultPlan::Tick with its operation name, after SetSubject with its main
// argument (the subject; "" when the call has none):
//   RegistryA and RegistryW (same names in both views):
//     RegOpenKey (OpenKey, OpenSubKey; subject: the path as given), RegCreateKey
//     (CreateKey, CreateSubKey; path), RegQueryValue, RegEnumValue (subject:
//     empty), RegEnumKey (empty), RegSetValue, RegDeleteValue (value name),
//     RegDeleteKey (DeleteKey, DeleteSubKey; path). Wide names are given as
//     8-bit text in the code page. Closing a key (the handle's destructor) does
//     not tick.
//   FileSystem: FindFiles (pattern), FileExists, FolderExists, GetFileAttributes,
//     SetFileAttributes, CopyFile (source), DeleteFile, ReplaceFile (source), MoveFile (source),
//     CreateFolder, RemoveFolder, OpenForUpdate, ReadFile, WriteFile (path);
//     FileHandle: GetFileTime, SetFileTime (the handle's path).
//     GetDiskFreeSpace (FreeBytes and ClusterBytes; path).
//   Shell: RecycleFile, FindTopWindow, StartProgram, CreateShortcut (link path),
//     WindowsDir, SystemDir, GetEnv (name), ProgramPath, Arguments, ToWide,
//     ToAnsi, ErrorText, UserName (no subject for the last six), ClaimForUser
//     (name). TickCount and Now do not tick: a clock cannot fail, and it is read
//     once per copied file; nor does IsElevated (it answers FakeShellState::elevated).
//   UserInterface: ShowMessage (text), BrowseForFolder (start folder).
// A failing call does nothing and returns the natural Win32 failure: calls that
// return an error code give FaultPlan::FailureError() (kErrorAccessDenied unless
// set; OpenForUpdate reports it through its error argument) and leave their
// outputs empty; queries give false, empty texts and lists, kInvalidAttributes
// or no value; a failed message box is neither shown nor recorded and answers
// as if dismissed (Cancel where the box has one, No for Yes/No, Ok for Ok); a
// failed folder dialog answers as cancelled. A stopped call (StopAtCall) throws
// SimulatedStop before doing anything. The seeding and inspection methods of
// the stores below never tick.
//
// Modelled as on Windows (NTFS, Windows-1252 system code page):
//  - Registry: key and value names case-insensitive, kept in their first case;
//    values listed in creation order (overwriting keeps the place, a deleted and
//    re-added value goes to the end); subkeys sorted by upper-cased name; the
//    empty name is the default value; string types stored as UTF-16LE, the 8-bit
//    view converting the bytes exactly as given (no terminator added or
//    removed); handles carry their access (Read: query, enumerate; Write: set,
//    delete values, create subkeys) and see kErrorKeyDeleted once their key is
//    deleted; DeleteKey refuses a key with subkeys (kErrorAccessDenied).
//    HKEY_CLASSES_ROOT is a root of its own (not merged from HKCU and HKLM).
//  - Files: drive-letter paths only (a path without "X:" is not found), "\" or
//    "/", case-insensitive; drive C: always exists, other drives appear when
//    something is added to them. Find lists "." and ".." first in folders other
//    than a drive root, then the entries sorted by upper-cased name; 8.3 short
//    names exist only where a test gives them (SetShortName). New and written files get the archive attribute and
//    the tree's current time (SetNow); CopyFile gives the target the source's
//    data, time and attributes plus archive. Files that are hidden or system are
//    written like any other. A locked file (SetLocked) refuses every use with
//    kErrorSharingViolation, except being replaced by ReplaceFile, which Windows
//    refuses with kErrorAccessDenied. Free space is set per drive (SetFreeBytes;
//    kDefaultFreeBytes otherwise) and does not shrink as files are written.
//  - Clock: FakeClock's milliseconds stand still unless a test moves them on,
//    or each CopyFile and DeleteFile moves them on by fileMillis (a slow disk).
//  - Text: code page 1252 as support/CodePage1252.h describes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace orvik::testing {

// Thrown by a platform call chosen to "kill" the program at that point.
// Deliberately not a std::exception: the program's own error handlers (which
// catch std::exception to report and carry on) must not swallow a "kill".
struct SimulatedStop {
    const char* what() const noexcept { return "simulated stop"; }
};

// Counts every platform call and decides which one fails or stops.
class FaultPlan {
public:
    // Called first by every fake platform operation. Returns true when this call
    // must fail; throws SimulatedStop when the program must stop here.
    bool Tick(const char* operation);

    void FailCall(std::uint64_t index) { failAt_ = index; }    // 1-based call number
    void StopAtCall(std::uint64_t index) { stopAt_ = index; }  // 1-based call number
    // Every call whose operation name and first argument satisfy the predicate fails.
    void FailWhen(std::function<bool(const std::string& operation, const std::string& subject)> predicate) {
        failWhen_ = std::move(predicate);
    }
    void SetSubject(const std::string& subject) { subject_ = subject; }
    // Runs before every call (after it is counted), with its number: another program of the same
    // Windows may act at that moment. The calls it makes itself are counted too, but start no
    // action of their own.
    void BeforeEachCall(std::function<void(std::uint64_t call)> action) { beforeEach_ = std::move(action); }
    // The error code that failing calls returning a Win32 error give (kErrorAccessDenied).
    void SetFailureError(long error) { failureError_ = error; }
    long FailureError() const { return failureError_; }
    void Clear();  // forgets the plan, the count and the log
    std::uint64_t Calls() const { return calls_; }
    const std::vector<std::string>& Log() const { return log_; }            // operation names in order
    const std::vector<std::string>& Subjects() const { return subjects_; }  // the subject of each logged call
    void RecordLog(bool on) { recordLog_ = on; }

private:
    std::uint64_t calls_ = 0;
    std::uint64_t failAt_ = 0;
    std::uint64_t stopAt_ = 0;
    std::function<bool(const std::string&, const std::string&)> failWhen_;
    std::function<void(std::uint64_t)> beforeEach_;
    bool inAction_ = false;
    std::string subject_;
    std::vector<std::string> log_;
    std::vector<std::string> subjects_;
    bool recordLog_ = false;
    long failureError_ = platform::kErrorAccessDenied;
};

// The registry as Windows keeps it: names compared case-insensitively, stored
// in UTF-16; values in creation order; subkeys listed sorted by name.
class FakeRegistryStore {
public:
    using Root = platform::RootKey;
    // Seeding and inspection (no faults, no call counting). Paths use "\".
    void SetValue(Root root, const std::string& path, const std::string& name, std::uint32_t type,
                  const std::string& rawData);
    void SetString(Root root, const std::string& path, const std::string& name,
                   const std::string& text);  // REG_SZ with NUL
    void SetDword(Root root, const std::string& path, const std::string& name, std::uint32_t value);
    void CreateKey(Root root, const std::string& path);
    void DeleteTree(Root root, const std::string& path);
    void DeleteValue(Root root, const std::string& path, const std::string& name);
    bool HasKey(Root root, const std::string& path) const;
    bool HasValue(Root root, const std::string& path, const std::string& name) const;
    // Raw stored bytes (string types as UTF-16LE bytes) and type.
    std::optional<platform::RegValue> GetValue(Root root, const std::string& path, const std::string& name) const;
    // The text of a string value, converted to 8-bit, up to its first NUL.
    std::string GetString(Root root, const std::string& path, const std::string& name) const;
    std::vector<std::string> ValueNames(Root root, const std::string& path) const;   // creation order
    std::vector<std::string> SubKeyNames(Root root, const std::string& path) const;  // sorted
    // A readable dump of a whole subtree, for comparing states before and after:
    // like a .reg file, one "[HKEY_...\path]" line per key (keys in enumeration
    // order), then its values in enumeration order as "name"=TYPE:data ("@" for
    // the default value); strings in quotes with "\\", "\"" and "\0" escaped and
    // other non-printable or non-ASCII units as \u{hhhh}, REG_DWORD as 0x%08x,
    // other data as hex bytes. Empty when the key does not exist.
    std::string Export(Root root, const std::string& path) const;

    struct Node;  // defined in the implementation

    FakeRegistryStore();
    ~FakeRegistryStore();
    Node& RootNode(Root root);
    const Node& RootNode(Root root) const;

private:
    std::unique_ptr<Node> roots_[6];
};

// The file tree: paths like "C:\\Dist\\Units\\A.dcu", case-insensitive.
class FakeFileTree {
public:
    void AddFolder(const std::string& path);  // with missing parents
    void AddFile(const std::string& path, const std::string& content, std::uint32_t attributes = platform::kAttrArchive,
                 std::uint32_t dosTime = 0x5A2B7400);  // creates missing parent folders
    bool Exists(const std::string& path) const;
    bool IsFolder(const std::string& path) const;
    std::optional<std::string> Content(const std::string& path) const;
    std::uint32_t Attributes(const std::string& path) const;  // kInvalidAttributes when missing
    std::uint32_t DosTime(const std::string& path) const;
    void SetLocked(const std::string& path, bool locked);  // a file another process holds open
    bool IsLocked(const std::string& path) const;
    void SetAttributes(const std::string& path,
                       std::uint32_t attributes);  // as stored (kAttrDirectory kept for folders)
    void SetDosTime(const std::string& path, std::uint32_t dosTime);
    // Gives an existing file or folder an 8.3 alias that paths may use in its place.
    void SetShortName(const std::string& path, const std::string& shortName);
    // The path with each alias replaced by the node's name; empty when missing.
    std::string LongPathOf(const std::string& path) const;
    void Remove(const std::string& path);  // a file or a whole folder, locks ignored
    // The "current time" given to files the seam creates or writes.
    void SetNow(std::uint32_t dosTime) { now_ = dosTime; }
    std::uint32_t Now() const { return now_; }
    // What FreeBytes reports for a drive ("D:"); a drive without a figure has kDefaultFreeBytes.
    static constexpr std::uint64_t kDefaultFreeBytes = std::uint64_t{1} << 40;
    void SetFreeBytes(const std::string& drive, std::uint64_t bytes);
    // The cluster size of a drive ("D:"), NTFS's 4 KB unless set.
    static constexpr std::uint64_t kDefaultClusterBytes = 4096;
    void SetClusterBytes(const std::string& drive, std::uint64_t bytes);
    std::uint64_t ClusterBytes(const std::string& drive) const;
    std::uint64_t FreeBytes(const std::string& drive) const;
    std::vector<std::string> AllPaths() const;  // every folder and file, sorted (drive roots left out)
    // Readable dump for state comparisons, one line per folder and file in
    // listing order: path (folders end in "\\"), attribute letters RHSA, DOS
    // time as yyyy-mm-dd hh:mm:ss, and for files the size and the content
    // (quoted with escapes up to 64 bytes, else an FNV-1a hash), "locked" when so.
    std::string Export() const;

    struct Node;
    FakeFileTree();
    ~FakeFileTree();
    Node& RootNode();
    const Node& RootNode() const;

private:
    std::unique_ptr<Node> root_;
    std::uint32_t now_ = 0x5A2B7400;                     // 2025-01-11 14:32:00
    std::map<std::u16string, std::uint64_t> freeBytes_;  // by folded drive name
    std::map<std::u16string, std::uint64_t> clusterBytes_;
};

struct FakeShellState {
    std::string programPath = "C:\\Dist\\Setup.exe";
    std::vector<std::string> arguments;
    std::string windowsDir = "C:\\Windows";
    std::string systemDir = "C:\\Windows\\system32";
    std::map<std::string, std::string> environment;  // APPDATA and the like
    std::vector<std::string> topWindows;             // titles of open top-level windows
    std::vector<std::string> runningPrograms;        // full paths of running processes' programs
    std::vector<std::string> startedPrograms;        // command lines, in order
    std::vector<std::string> recycledFiles;          // paths sent to the recycle bin
    // A volume without a recycle bin, on a shell that then deletes for good and
    // cannot confirm a recycling: the file is gone and RecycleFile says false.
    bool recycleDeletesForGood = false;
    std::vector<platform::ShortcutSpec> shortcuts;  // created links (also added as files)
    // The rights the program runs with. Elevated (an administrator, as Wine
    // always runs) writes anywhere. Not elevated (a standard user) is refused,
    // as Windows' default permissions refuse him, with kErrorAccessDenied: every
    // key opened for writing, created or deleted below HKEY_LOCAL_MACHINE, and
    // every file or folder made, written, changed or deleted in or below one of
    // the protected folders.
    bool elevated = true;
    std::vector<std::string> protectedFolders{"C:\\Program Files", "C:\\Program Files (x86)", "C:\\Windows"};
    // Whether a standard user is refused a change to Path (false when elevated).
    bool RefusesChange(const std::string& path) const;
    // What Now and UserName answer: a fixed moment, so logs and dates can be compared.
    platform::LocalTime now{2025, 1, 11, 14, 32, 5, 60};
    std::string userName = "DESKTOP\\me";
    // Names claimed for the session and not yet released (ClaimForUser), shared by every
    // program of this Windows: a test starts a "second process" on the same state.
    std::set<std::string> userClaims;
};

// The steady clock of TickCount.
struct FakeClock {
    std::uint64_t now = 0;         // milliseconds
    std::uint64_t fileMillis = 0;  // how long each CopyFile and DeleteFile takes
};

struct ShownMessage {
    std::string text;
    std::string caption;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
};

struct FakeUiState {
    std::deque<platform::MessageAnswer> answers;         // scripted; when empty the first button's answer
    std::deque<std::optional<std::string>> folderPicks;  // scripted folder dialog results; empty = cancel
    std::vector<ShownMessage> messages;                  // every message shown, in order
    std::vector<std::string> browseStarts;               // start folders of folder dialogs
};

// One in-memory Windows. Platform() hands out the seam bundle.
class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    platform::Platform& Platform();
    FakeRegistryStore& Registry() { return registry_; }
    FakeFileTree& Files() { return files_; }
    FakeShellState& Shell() { return shell_; }
    FakeUiState& Ui() { return ui_; }
    FaultPlan& Faults() { return faults_; }
    FakeClock& Clock() { return clock_; }
    const FakeRegistryStore& Registry() const { return registry_; }
    const FakeFileTree& Files() const { return files_; }
    const FakeShellState& Shell() const { return shell_; }
    const FakeUiState& Ui() const { return ui_; }
    const FaultPlan& Faults() const { return faults_; }

private:
    FakeRegistryStore registry_;
    FakeFileTree files_;
    FakeShellState shell_;
    FakeUiState ui_;
    FaultPlan faults_;
    FakeClock clock_;
    struct Services;
    std::unique_ptr<Services> services_;
};

}  // namespace orvik::testing
