// Uninstall bookkeeping of the add-on: what one add-on installation put on the
// machine, kept in its own Programs and Features entry for the remover
// voRuzedi.exe.
//
//   HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<KeyName>
//       DisplayName, InstallLocation, UninstallString, Publisher, DisplayVersion,
//       QuietUninstallString, DisplayIcon (both the remover), EstimatedSize
//       Setup\  Dir1.., File1.. ("path [stamp]"), Library1..
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "common/StringList.h"
#include "platform/Platform.h"
#include "platform/WindowsKeys.h"

namespace orvik::addon {

using platform::kUninstallKey;
inline constexpr char kRemoverName[] = "voRuzedi.exe";

// What handing a file to InstallRemover came to.
enum class RemoverStep {
    NotRemover,  // another file: the caller copies it
    Installed,   // the remover lies in the Windows folder and the entry is written
    Failed,      // the remover could not be put there: no entry, the step fails
};

class TInstaller {
public:
    // Works out the entry's key for Location, numbers this installation among
    // the product's other ones and reads back the lists an earlier installation
    // into the same folder left. Keys that do not open are no error.
    TInstaller(platform::Platform& platform, const std::string& productTitle, const std::string& location);
    // Saves the lists when anything was recorded.
    ~TInstaller();
    TInstaller(const TInstaller&) = delete;
    TInstaller& operator=(const TInstaller&) = delete;

    // A file or shortcut this run wrote, with its current stamp.
    void RecordFile(const std::string& path);
    // A folder this installation created.
    void RecordDir(const std::string& path);
    // When Path names the remover, copies it into the Windows folder (unless a
    // copy there is as new) and writes the entry; an entry is written only when
    // a remover lies there afterwards and no copy failed.
    RemoverStep InstallRemover(const std::string& path);
    // The remover's place: voRuzedi.exe in the Windows folder; empty when the
    // system reports no full path for that folder.
    std::string RemoverPath();
    // The Programs and Features values of the entry; false when the key cannot be made.
    bool WriteAddOnEntry();
    // The recorded files' sizes in KB, of those that are there now.
    std::uint32_t EstimatedSizeKB();
    // The entry's DisplayVersion (empty unless the script's title gives one).
    void SetDisplayVersion(const std::string& version) { displayVersion_ = version; }
    // Writes the lists into the "Setup" subkey: values in place, then the
    // numbers that were read and now lie past the new end deleted, so a stop
    // part way never leaves the record empty and values this program never read
    // stay. False when the key cannot be made or a value not written.
    bool SaveLists();
    // Sets InstanceSuffix from the other registered installations of the product.
    void FindInstanceSuffix();

    const std::string& ProductTitle() const { return productTitle_; }
    const std::string& InstanceSuffix() const { return instanceSuffix_; }
    const std::string& Location() const { return location_; }
    const std::string& EntryKey() const { return entryKey_; }
    const std::string& KeyName() const { return keyName_; }
    bool Dirty() const { return dirty_; }
    const StringList& Dirs() const { return dirs_; }
    const StringList& Files() const { return files_; }
    const StringList& Libraries() const { return libraries_; }

private:
    void ReadLists();
    // The entry's EstimatedSize brought up to the files recorded so far (the
    // entry is written when the remover is copied, often before the rest).
    void UpdateEstimatedSize();

    // The lists in the order SaveLists writes them, with their value prefixes.
    struct ListSlot {
        const char* prefix;
        StringList* list;
        std::set<unsigned long>* stored;
    };
    std::array<ListSlot, 3> Slots() {
        return {{{"Dir", &dirs_, &storedDirs_},
                 {"File", &files_, &storedFiles_},
                 {"Library", &libraries_, &storedLibraries_}}};
    }

    platform::Platform& platform_;
    std::string productTitle_;
    std::string instanceSuffix_;
    std::string location_;
    std::string entryKey_;
    std::string keyName_;
    std::string displayVersion_;
    bool dirty_ = false;
    StringList dirs_;
    StringList files_;
    StringList libraries_;
    // The numbers of each list's values that were read or written by this
    // object: the only ones it may delete.
    std::set<unsigned long> storedDirs_;
    std::set<unsigned long> storedFiles_;
    std::set<unsigned long> storedLibraries_;
};

// The key name of a product's installation into Folder: Title + " [" + tag + "]",
// the tag taken over the upper-cased folder without one trailing "\"; just
// Title for an empty folder.
std::string KeyNameFor(const std::string& productTitle, const std::string& location);
// A checksum of a text as eight upper-case hexadecimal digits ("ABC" gives 0000044C).
std::string FolderTag(const std::string& text);
// What follows the first " [", less the text's last character when that is "]";
// empty without " [".
std::string BracketText(const std::string& text);
// The text before the first " [" (the whole text without one): an entry's path.
std::string TextBeforeBracket(const std::string& text);
// Appends Entry after deleting every entry with the same path (letters a to z
// compared without case).
void AddUnique(StringList& list, const std::string& entry);

}  // namespace orvik::addon
