// In-memory Windows for tests: a registry tree that lists values in creation
// order (as Windows does), a file tree with attributes and DOS times, a shell
// with recorded actions, scripted answers for questions, and fault injection:
// any platform call can be told to fail, or the "process" can be stopped there.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace orvik::testing {

// Thrown by a platform call chosen to "kill" the program at that point.
struct SimulatedStop : std::runtime_error {
    SimulatedStop() : std::runtime_error("simulated stop") {}
};

// Counts every platform call and decides which one fails or stops.
class FaultPlan {
public:
    // Called first by every fake platform operation. Returns true when this call
    // must fail; throws SimulatedStop when the program must stop here.
    bool Tick(const char* operation);

    void FailCall(std::uint64_t index) { failAt_ = index; }        // 1-based call number
    void StopAtCall(std::uint64_t index) { stopAt_ = index; }      // 1-based call number
    // Every call whose operation name and first argument satisfy the predicate fails.
    void FailWhen(std::function<bool(const std::string& operation, const std::string& subject)> predicate) {
        failWhen_ = std::move(predicate);
    }
    void SetSubject(const std::string& subject) { subject_ = subject; }
    void Clear();
    std::uint64_t Calls() const { return calls_; }
    const std::vector<std::string>& Log() const { return log_; }  // operation names in order
    void RecordLog(bool on) { recordLog_ = on; }

private:
    std::uint64_t calls_ = 0;
    std::uint64_t failAt_ = 0;
    std::uint64_t stopAt_ = 0;
    std::function<bool(const std::string&, const std::string&)> failWhen_;
    std::string subject_;
    std::vector<std::string> log_;
    bool recordLog_ = false;
};

// The registry as Windows keeps it: names compared case-insensitively, stored
// in UTF-16; values in creation order; subkeys listed sorted by name.
class FakeRegistryStore {
public:
    using Root = platform::RootKey;
    // Seeding and inspection (no faults, no call counting). Paths use "\".
    void SetValue(Root root, const std::string& path, const std::string& name, std::uint32_t type,
                  const std::string& rawData);
    void SetString(Root root, const std::string& path, const std::string& name, const std::string& text);  // REG_SZ with NUL
    void SetDword(Root root, const std::string& path, const std::string& name, std::uint32_t value);
    void CreateKey(Root root, const std::string& path);
    void DeleteTree(Root root, const std::string& path);
    bool HasKey(Root root, const std::string& path) const;
    bool HasValue(Root root, const std::string& path, const std::string& name) const;
    // Raw stored bytes (string types as UTF-16LE bytes) and type.
    std::optional<platform::RegValue> GetValue(Root root, const std::string& path, const std::string& name) const;
    // The text of a string value, converted to 8-bit, up to its first NUL.
    std::string GetString(Root root, const std::string& path, const std::string& name) const;
    std::vector<std::string> ValueNames(Root root, const std::string& path) const;  // creation order
    std::vector<std::string> SubKeyNames(Root root, const std::string& path) const;  // sorted
    // A readable dump of a whole subtree, for comparing states before and after.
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
    std::vector<std::string> AllPaths() const;              // every folder and file, sorted
    std::string Export() const;                            // readable dump for state comparisons

    struct Node;
    FakeFileTree();
    ~FakeFileTree();
    Node& RootNode();
    const Node& RootNode() const;

private:
    std::unique_ptr<Node> root_;
};

struct FakeShellState {
    std::string programPath = "C:\\Dist\\Setup.exe";
    std::vector<std::string> arguments;
    std::string windowsDir = "C:\\Windows";
    std::string systemDir = "C:\\Windows\\system32";
    std::map<std::string, std::string> environment;  // APPDATA and the like
    std::vector<std::string> topWindows;             // titles of open top-level windows
    std::vector<std::string> startedPrograms;        // command lines, in order
    std::vector<std::string> recycledFiles;          // paths sent to the recycle bin
    std::vector<platform::ShortcutSpec> shortcuts;   // created links (also added as files)
};

struct ShownMessage {
    std::string text;
    std::string caption;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
};

struct FakeUiState {
    std::deque<platform::MessageAnswer> answers;        // scripted; when empty the first button's answer
    std::deque<std::optional<std::string>> folderPicks;  // scripted folder dialog results; empty = cancel
    std::vector<ShownMessage> messages;                 // every message shown, in order
    std::vector<std::string> browseStarts;              // start folders of folder dialogs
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

private:
    FakeRegistryStore registry_;
    FakeFileTree files_;
    FakeShellState shell_;
    FakeUiState ui_;
    FaultPlan faults_;
    struct Services;
    std::unique_ptr<Services> services_;
};

}  // namespace orvik::testing
