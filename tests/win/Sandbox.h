// Test fixtures for the Windows side: a sandboxed registry, a scratch folder
// and Wine's recycle bin, each undone by its destructor.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Handles.h"

namespace orvik::wintest {

// True when running under Wine (ntdll exports wine_get_version).
bool RunningUnderWine();

// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of this process redirected to fresh
// scratch keys below HKCU\Software\OrvikTestSandbox (RegOverridePredefKey); the
// destructor restores both and deletes the scratch tree.
class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;
    bool Ready() const { return ready_; }
    // The scratch key below the real HKEY_CURRENT_USER.
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    platform::win32::UniqueHKey currentUser_;
    platform::win32::UniqueHKey localMachine_;
    bool ready_ = false;
};

// A fresh folder under %TEMP% (or under base), removed with everything in it
// (read-only files too).
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix, const std::string& base = "");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }  // no trailing backslash

private:
    std::string path_;
};

// A file outside the scratch folders (in APPDATA, in the IDE's folders) for the
// length of a test: the folders missing on its path are created, and the
// destructor brings back what was there before (the old bytes, or no file and
// none of the folders it created).
class ScopedFile {
public:
    explicit ScopedFile(const std::string& path);
    ~ScopedFile();
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool existed_ = false;
    std::string before_;
    std::vector<std::string> created_;
};

// A folder outside the scratch folders (below the documents folders) for the
// length of a test: made with every missing parent; the destructor removes the
// outermost folder it made, with whatever a failed run left in it, and leaves
// the folders that were there before.
class ScopedFolder {
public:
    explicit ScopedFolder(const std::string& path);
    ~ScopedFolder();
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string outermostMade_;
};

// Deletes a folder tree, clearing read-only attributes on the way.
void RemoveTree(const std::string& path);

// A REG_SZ value with its terminating zero, as the IDEs store their values, in
// the 32-bit view (the key is created); a failure fails the running test.
void SeedString(HKEY root, const std::string& path, const std::string& name, const std::string& text);

// Writes a file with these bytes; false on failure.
bool WriteBytes(const std::string& path, const std::string& bytes);

// Wine's recycle bin: the XDG trash of the user's home (Z:\ maps to "/").
// Creating it makes FOF_ALLOWUNDO move files there instead of deleting them.
class WineTrash {
public:
    WineTrash();
    bool Usable() const { return !files_.empty(); }
    // Whether a file that lived in folder (a Windows path) under this name is in the trash.
    bool Holds(const std::string& folder, const std::string& fileName) const;
    // Removes every trashed entry that came from below folder.
    void Purge(const std::string& folder) const;

private:
    struct Entry {
        std::string infoFile;     // Windows path of the .trashinfo file
        std::string trashedFile;  // Windows path of the file in Trash\files
        std::string original;     // Unix path it came from
    };
    std::vector<Entry> Entries() const;
    std::string files_;  // Windows paths of Trash\files and Trash\info
    std::string info_;
};

// The Unix path Wine maps a Windows path to (empty outside Wine).
std::string UnixPath(const std::string& windowsPath);

}  // namespace orvik::wintest
