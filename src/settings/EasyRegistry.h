// The settings store: an application's settings under one registry key built
// from four name parts (\RootSection\CompanyName\ProductName\Section), typed
// values whose kind decides the registry type, and the Programs and Features
// entry helpers. All registry access is UTF-16 through one WideRegistry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "settings/Value.h"
#include "settings/WideRegistry.h"

namespace orvik {

enum class TRootOption : std::uint8_t {
    hkClassesRoot,
    hkCurrentUser,
    hkLocalMachine,
    hkUsers,
    hkCurrentConfig,
    hkDynData,
};

platform::RootKey ToRootKey(TRootOption option);

// What Windows and software-deployment tools read from a Programs and Features
// entry beside its name and command. Empty texts and an unknown size are not written.
struct UninstallDetails {
    std::string Publisher;
    std::string DisplayIcon;  // the program whose icon the list shows
    std::string InstallLocation;
    std::optional<std::uint32_t> EstimatedSizeKB;
    std::string QuietUninstallString;  // the command that removes without a question
    std::string InstallDate;           // YYYYMMDD
    std::optional<std::uint32_t> VersionMajor;
    std::optional<std::uint32_t> VersionMinor;
    std::string URLInfoAbout;  // the vendor's page for the product
    std::string HelpLink;      // where users find help
    bool NoModify = false;     // the list offers no "Change"
    bool NoRepair = false;     // ... and no "Repair"
};

// One value of a section as listed: its name, and its text when it is a text
// (REG_SZ or REG_EXPAND_SZ) the system code page holds.
struct TListedValue {
    std::string Name;
    std::optional<std::string> Text;
    // A text's second part, after its first zero character (empty when it has
    // none): a reader that stops at the zero, as every text reader does, never
    // sees it, so a value can carry more without changing what it says to them.
    std::string After;
};

class TRegistry {
public:
    // Root hkCurrentUser, RootSection "software", the other parts empty.
    explicit TRegistry(platform::Platform& platform);
    // Closes the open key.
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    TRootOption Root() const { return root_; }
    // Remembers the old root in PreviousRoot, closes the open key, selects the new root.
    void SetRoot(TRootOption root);
    TRootOption PreviousRoot() const { return previousRoot_; }
    // Back to PreviousRoot (which then holds the root just left), full access again.
    void RestoreRoot();

    const std::string& RootSection() const { return rootSection_; }
    const std::string& CompanyName() const { return companyName_; }
    const std::string& ProductName() const { return productName_; }
    const std::string& Section() const { return section_; }
    void SetRootSection(const std::string& text);
    void SetCompanyName(const std::string& text);
    void SetProductName(const std::string& text);
    void SetSection(const std::string& text);
    // "\" + each non-empty part, in order.
    const std::string& KeyPath() const { return keyPath_; }

    // The stored value of Name in the current section, read by the kind of
    // Default; Default when the section or the value is missing, or Default's kind
    // is not one the store reads. Texts come back as WideText. A stored value of
    // the wrong registry type raises ERegistryException.
    TValue ReadValue(const std::string& name, const TValue& defaultValue);
    // Stores Value under Name in the current section, creating missing keys. When
    // the section cannot be opened the user is told twice, nothing is written
    // and the result is false: the caller must not make a change it could not
    // record. A refused write, or a name or text the system code page cannot
    // convert, raises ERegistryException.
    bool WriteValue(const std::string& name, const TValue& value);
    // Section := NewSection; that key is deleted with everything in it and created again empty.
    // False when it could not be deleted whole.
    bool ClearSection(const std::string& newSection);

    // Shorthands over ReadValue / WriteValue for the kinds the setup uses.
    std::string ReadString(const std::string& name, const std::string& defaultValue);
    std::int32_t ReadInteger(const std::string& name, std::int32_t defaultValue);
    bool ReadBool(const std::string& name, bool defaultValue);
    bool WriteString(const std::string& name, const std::string& value) {
        return WriteValue(name, TValue::Text(value));
    }
    bool WriteInteger(const std::string& name, std::int32_t value) { return WriteValue(name, TValue::Integer(value)); }
    bool WriteBool(const std::string& name, bool value) { return WriteValue(name, TValue::Boolean(value)); }
    // The value names of the current section in the registry's order; empty when it is missing.
    std::vector<std::string> GetValueNames();
    // Every value of the current section with its text, from one listing pass
    // (one call per value). False when the section is there but could not be
    // opened, the listing ended with an error before its end, or a name or a
    // text could not be converted; Values then holds what is known. A missing section is
    // listed completely: it holds nothing.
    bool ListSection(std::vector<TListedValue>& values);
    // Deletes Name from the current section; true when it is gone.
    bool DeleteValue(const std::string& name);

    // Where the Programs and Features entries go: HKEY_LOCAL_MACHINE (for every
    // user; an administrator's) or HKEY_CURRENT_USER (the user's own, which
    // Windows lists beside the others; a standard user's).
    TRootOption UninstallRoot() const { return uninstallRoot_; }
    void SetUninstallRoot(TRootOption root) { uninstallRoot_ = root; }

    // The Programs and Features entry: the key <EntryName> below
    // <UninstallRoot>\Software\Microsoft\Windows\CurrentVersion\Uninstall. False
    // only when the Uninstall key cannot be opened (below HKEY_CURRENT_USER it is
    // made when missing). Root and access are as before afterwards.
    bool WriteUninstallEntry(const std::string& entryName, const std::string& uninstallCommand,
                             const std::string& displayVersion);
    // The same with the values deployment tools read, written after those three.
    bool WriteUninstallEntry(const std::string& entryName, const std::string& uninstallCommand,
                             const std::string& displayVersion, const UninstallDetails& details);
    // Deletes that entry's key; an empty name touches nothing. Failures are ignored.
    // True when the entry is gone (deleted, or not there).
    bool DeleteUninstallEntry(const std::string& entryName);

    // Caption of the two messages of a failed write.
    std::string MessageCaption = "Setup";

    // The registry wrapper, for tests and for callers that need its state.
    WideRegistry& Reg() { return reg_; }

private:
    void BuildKeyPath();
    bool OpenSection(bool canCreate);
    std::wstring Wide(const std::string& text) { return shell_.ToWide(text); }

    platform::Shell& shell_;
    platform::UserInterface& ui_;
    TRootOption root_ = TRootOption::hkCurrentUser;
    std::string rootSection_ = "software";
    std::string companyName_;
    std::string productName_;
    std::string section_;
    WideRegistry reg_;
    TRootOption previousRoot_ = TRootOption::hkCurrentUser;
    TRootOption uninstallRoot_ = TRootOption::hkLocalMachine;
    std::string keyPath_;
};

}  // namespace orvik
