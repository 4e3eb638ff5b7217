// The platform services as a transaction hands them to the run: each call that
// changes something is recorded in the transaction's journal first, and what
// would destroy a file sets it aside instead. Reads pass straight through.
// Only Transaction.cpp builds these.
#pragma once

#include <map>
#include <string>

#include "platform/ForwardingShell.h"
#include "steps/Transaction.h"

namespace orvik {

class JournaledFiles : public platform::FileSystem {
public:
    JournaledFiles(Transaction& transaction, platform::FileSystem& inner) : tx_(transaction), inner_(inner) {}

    long List(const std::string& pattern, std::vector<platform::FindEntry>& entries) override {
        return inner_.List(pattern, entries);
    }
    bool FileExists(const std::string& path) override { return inner_.FileExists(path); }
    bool FolderExists(const std::string& path) override { return inner_.FolderExists(path); }
    std::uint32_t GetAttributes(const std::string& path) override { return inner_.GetAttributes(path); }
    bool SetAttributes(const std::string& path, std::uint32_t attributes) override;
    std::string LongPathName(const std::string& path) override { return inner_.LongPathName(path); }
    long CopyFile(const std::string& from, const std::string& to, bool overwrite) override;
    long CopyFileAs(const std::string& from, const std::string& to, std::uint32_t attributes,
                    std::optional<std::uint32_t> dosTime, const CopiedBytes& copied) override;
    long DeleteFile(const std::string& path) override;
    long ReplaceFile(const std::string& from, const std::string& to) override;
    long MoveFile(const std::string& from, const std::string& to) override;
    long CreateFolder(const std::string& path) override;
    long RemoveFolder(const std::string& path) override;
    std::unique_ptr<platform::FileHandle> OpenForUpdate(const std::string& path, long& error) override;
    long ReadFile(const std::string& path, std::string& bytes) override { return inner_.ReadFile(path, bytes); }
    long WriteFile(const std::string& path, const std::string& bytes) override;
    std::optional<std::uint64_t> FreeBytes(const std::string& path) override { return inner_.FreeBytes(path); }
    std::optional<std::uint64_t> ClusterBytes(const std::string& root) override { return inner_.ClusterBytes(root); }

    // Moves the file at Path aside, recorded with what the commit does with it.
    long SetAside(const std::string& path, AsideAction action);
    // SetAside for deletion when the file is there and not the run's own.
    long SetAsideIfThere(const std::string& path, bool& setAside);
    // Rc of a change whose file was set aside (SetAside) before it.
    long AfterAside(long rc, bool setAside);

private:
    // Whether changes are journaled now; Refused tells why one is not made at all.
    bool Journaled() const { return tx_.Active(); }
    long Refused() const { return tx_.StopRequested() ? platform::kErrorCancelled : platform::kErrorSuccess; }
    // Moves (with Replace over what is there) after recording the move.
    long Move(const std::string& from, const std::string& to, bool replace);
    // A file the run writes: recorded as made unless it made it already.
    bool RecordMade(const std::string& path, const std::string& temporary = {});

    Transaction& tx_;
    platform::FileSystem& inner_;
};

class JournaledShell : public platform::ForwardingShell {
public:
    JournaledShell(Transaction& transaction, platform::Shell& inner, JournaledFiles& files)
        : ForwardingShell(inner), tx_(transaction), files_(files) {}

    // In a transaction the file is set aside, and goes to the bin on commit.
    bool RecycleFile(const std::string& path) override;

private:
    Transaction& tx_;
    JournaledFiles& files_;
};

template <class Char>
class JournaledRegistry : public platform::BasicRegistry<Char> {
public:
    using String = std::basic_string<Char>;
    JournaledRegistry(Transaction& transaction, platform::BasicRegistry<Char>& inner)
        : tx_(transaction), inner_(inner) {}
    // The 8-bit view records the changes made through it in the UTF-16 view (Wide records), with its
    // names converted by the system code page: an old text or name outside the code page would not
    // survive the 8-bit view's conversion, and its undo would write back "?" in its place.
    JournaledRegistry(Transaction& transaction, platform::BasicRegistry<Char>& inner, JournaledRegistry<wchar_t>& wide,
                      platform::Shell& shell)
        : tx_(transaction), inner_(inner), wide_(&wide), shell_(&shell) {}

    long OpenKey(platform::RootKey root, const String& path, platform::KeyAccess access,
                 platform::RegKey& out) override;
    long OpenSubKey(platform::RegKeyHandle& parent, const String& path, platform::KeyAccess access,
                    platform::RegKey& out) override;
    long CreateKey(platform::RootKey root, const String& path, platform::RegKey& out) override;
    long CreateSubKey(platform::RegKeyHandle& parent, const String& path, platform::RegKey& out) override;
    long QueryValue(platform::RegKeyHandle& key, const String& name, platform::RegValue& out) override;
    long EnumValue(platform::RegKeyHandle& key, std::uint32_t index, platform::RegNamedValue<Char>& out) override;
    long EnumKey(platform::RegKeyHandle& key, std::uint32_t index, String& out) override;
    long SetValue(platform::RegKeyHandle& key, const String& name, std::uint32_t type,
                  const std::string& data) override;
    long DeleteValue(platform::RegKeyHandle& key, const String& name) override;
    long DeleteKey(platform::RootKey root, const String& path) override;
    long DeleteSubKey(platform::RegKeyHandle& parent, const String& name) override;

    // The undo of a registry record of this view.
    bool Undo(const JournalRecord& record);
    // A new transaction knows nothing of the keys and values of the one before.
    void Reset() {
        knownKeys_.clear();
        imaged_.clear();
        madeKeys_.clear();
        ordered_.clear();
    }

private:
    template <class>
    friend class JournaledRegistry;
    // Text in UTF-16 as the code page converts it (remembered: the code page stays); false when it
    // cannot be converted.
    bool Widen(const String& text, std::wstring& out);
    // Records every missing key of Path before it is made.
    long RecordKeysMade(platform::RootKey root, const String& path);
    // Records the value as it is before it changes (once per transaction).
    long RecordValue(platform::RootKey root, const String& path, const String& name);
    // Records the order and contents of an existing key's values before the first of them changes.
    long RecordValueOrder(platform::RootKey root, const String& path, platform::RegKeyHandle& reader);
    // Puts the values a ValueOrder record names back in its order (those still there).
    bool RestoreValueOrder(const JournalRecord& record);
    // Records the key's values and the key before it is deleted.
    long RecordKeyDeleted(platform::RootKey root, const String& path);

    Transaction& tx_;
    platform::BasicRegistry<Char>& inner_;
    std::set<std::string> knownKeys_;             // keys seen to exist in this transaction
    std::set<std::string> imaged_;                // values already recorded in this transaction
    std::set<std::string> madeKeys_;              // keys this transaction made: their undo takes every value with them
    std::set<std::string> ordered_;               // keys whose value order is recorded in this transaction
    JournaledRegistry<wchar_t>* wide_ = nullptr;  // where the 8-bit view records
    platform::Shell* shell_ = nullptr;
    std::map<String, std::wstring> widened_;
};

}  // namespace orvik
