// Uninstall bookkeeping of the add-on: what one add-on installation put on the
// machine, kept in its own Programs and Features entry for the remover
// voRuzedi.exe.
//
//   HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<KeyName>
//       DisplayName, InstallLocation, UninstallString, Publisher, DisplayVersion
//       Setup\  Dir1.., File1.. ("path [stamp]"), Library1..
#pragma once

#include <cstdint>
#include <string>

#include "common/StringList.h"
#include "platform/Platform.h"
#include "platform/WindowsKeys.h"

namespace orvik::addon {

using platform::kUninstallKey;
inline constexpr char kRemoverName[] = "voRuzedi.exe";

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

    // A copied file or shortcut, with its current stamp.
    void RecordFile(const std::string& path);
    // A folder this installation created.
    void RecordDir(const std::string& path);
    // True when Path names the remover: it is then copied into the Windows
    // folder (unless a copy there is as new) and the entry is written. False
    // for any other file, which the caller copies itself.
    bool InstallRemover(const std::string& path);
    // The Programs and Features values of the entry; false when the key cannot be made.
    bool WriteAddOnEntry();
    // Writes the lists into the "Setup" subkey: values in place, numbers past
    // the new end deleted afterwards, so a stop part way never leaves the
    // record empty. False when the key cannot be made or a value not written.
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

    platform::Platform& platform_;
    std::string productTitle_;
    std::string instanceSuffix_;
    std::string location_;
    std::string entryKey_;
    std::string keyName_;
    bool dirty_ = false;
    StringList dirs_;
    StringList files_;
    StringList libraries_;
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
