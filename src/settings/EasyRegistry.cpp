#include "settings/EasyRegistry.h"

#include <utility>
#include "platform/WindowsKeys.h"

namespace orvik {

namespace {

// The Programs and Features key from the root, as the wide store names keys (ASCII only).
const std::wstring kUninstallKey = [] {
    const std::string key = platform::kUninstallKey;
    return L"\\" + std::wstring(key.begin(), key.end());
}();

}  // namespace

platform::RootKey ToRootKey(TRootOption option) {
    switch (option) {
        case TRootOption::hkClassesRoot: return platform::RootKey::ClassesRoot;
        case TRootOption::hkCurrentUser: return platform::RootKey::CurrentUser;
        case TRootOption::hkLocalMachine: return platform::RootKey::LocalMachine;
        case TRootOption::hkUsers: return platform::RootKey::Users;
        case TRootOption::hkCurrentConfig: return platform::RootKey::CurrentConfig;
        case TRootOption::hkDynData: return platform::RootKey::DynData;
    }
    return platform::RootKey::CurrentUser;
}

TRegistry::TRegistry(platform::Platform& platform)
    : shell_(platform.shell), ui_(platform.ui), reg_(platform.registryW, platform.shell) {
    BuildKeyPath();
}

TRegistry::~TRegistry() { reg_.CloseKey(); }

void TRegistry::SetRoot(TRootOption root) {
    previousRoot_ = root_;
    root_ = root;
    reg_.CloseKey();
    reg_.SetRootKey(ToRootKey(root));
}

void TRegistry::RestoreRoot() {
    SetRoot(previousRoot_);
    reg_.SetAccess(platform::KeyAccess::All);
}

void TRegistry::SetRootSection(const std::string& text) {
    rootSection_ = text;
    BuildKeyPath();
}

void TRegistry::SetCompanyName(const std::string& text) {
    companyName_ = text;
    BuildKeyPath();
}

void TRegistry::SetProductName(const std::string& text) {
    productName_ = text;
    BuildKeyPath();
}

void TRegistry::SetSection(const std::string& text) {
    section_ = text;
    BuildKeyPath();
}

void TRegistry::BuildKeyPath() {
    keyPath_.clear();
    for (const std::string* part : {&rootSection_, &companyName_, &productName_, &section_}) {
        if (!part->empty()) keyPath_ += "\\" + *part;
    }
}

bool TRegistry::OpenSection(bool canCreate) {
    // A path that did not convert must never stand for the root key itself.
    const std::wstring path = Wide(keyPath_);
    if (path.empty() && !keyPath_.empty()) {
        reg_.CloseKey();
        return false;
    }
    // The section's key stays open from one value to the next: opening it anew
    // for each costs more than writing the value, in a log of thousands of
    // entries. Whatever moves the wrapper to another key or root, or deletes
    // this one, closes it first.
    if (path.size() > 1 && path.front() == L'\\' && reg_.HasCurrentKey() && reg_.CurrentPath() == path.substr(1))
        return true;
    reg_.CloseKey();
    return reg_.OpenKey(path, canCreate);
}

TValue TRegistry::ReadValue(const std::string& name, const TValue& defaultValue) {
    if (!OpenSection(false)) return defaultValue;
    const std::wstring wideName = Wide(name);
    // A name that did not convert must never stand for the unnamed default value.
    if (wideName.empty() && !name.empty()) return defaultValue;
    if (!reg_.ValueExists(wideName)) return defaultValue;
    if (defaultValue.IsIntegerKind()) return TValue::Integer(reg_.ReadInteger(wideName));
    if (defaultValue.IsFloatKind()) return TValue::Double(reg_.ReadFloat(wideName));
    switch (defaultValue.Kind()) {
        case TValueKind::DateTime: return TValue::DateTime(reg_.ReadDateTime(wideName));
        case TValueKind::WideText:
        case TValueKind::Text: return TValue::WideText(reg_.ReadString(wideName));
        case TValueKind::Boolean: return TValue::Boolean(reg_.ReadBool(wideName));
        default: return defaultValue;
    }
}

bool TRegistry::WriteValue(const std::string& name, const TValue& value) {
    if (!OpenSection(true)) {
        ui_.ShowMessage("Open section " + name + " failed, retrying", MessageCaption, platform::MessageIcon::None,
                        platform::MessageButtons::Ok);
        SetRoot(root_);  // closes the key and selects the root anew
        if (!OpenSection(true)) {
            ui_.ShowMessage("Open section " + name + " failed again", MessageCaption, platform::MessageIcon::None,
                            platform::MessageButtons::Ok);
            return false;
        }
    }
    const std::wstring wideName = Wide(name);
    if (wideName.empty() && !name.empty()) throw ERegistryException(ERegistryException::Reason::SetData, name);
    if (value.IsIntegerKind()) {
        reg_.WriteInteger(wideName, value.AsInteger());
    } else if (value.IsFloatKind()) {
        reg_.WriteFloat(wideName, value.AsDouble());
    } else if (value.Kind() == TValueKind::DateTime) {
        reg_.WriteDateTime(wideName, value.AsDouble());
    } else if (value.Kind() == TValueKind::WideText) {
        reg_.WriteString(wideName, value.WideValue());
    } else if (value.Kind() == TValueKind::Text) {
        // A text that did not convert is refused rather than stored empty.
        const std::wstring text = Wide(value.TextValue());
        if (text.empty() && !value.TextValue().empty())
            throw ERegistryException(ERegistryException::Reason::SetData, name);
        reg_.WriteString(wideName, text);
    } else if (value.Kind() == TValueKind::Boolean) {
        reg_.WriteBool(wideName, value.AsBoolean());
    }
    return true;
}

bool TRegistry::ClearSection(const std::string& newSection) {
    SetSection(newSection);
    bool gone = reg_.DeleteKey(Wide(keyPath_));
    if (!gone && !OpenSection(false)) {
        // A key that is not there is cleared already.
        const long error = reg_.LastOpenError();
        gone = error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound;
    }
    OpenSection(true);
    return gone;
}

std::string TRegistry::ReadString(const std::string& name, const std::string& defaultValue) {
    const TValue value = ReadValue(name, TValue::Text(defaultValue));
    return value.Kind() == TValueKind::WideText ? shell_.ToAnsi(value.WideValue()) : value.TextValue();
}

std::int32_t TRegistry::ReadInteger(const std::string& name, std::int32_t defaultValue) {
    return ReadValue(name, TValue::Integer(defaultValue)).AsInteger();
}

bool TRegistry::ReadBool(const std::string& name, bool defaultValue) {
    return ReadValue(name, TValue::Boolean(defaultValue)).AsBoolean();
}

std::vector<std::string> TRegistry::GetValueNames() {
    std::vector<std::string> names;
    if (!OpenSection(false)) return names;
    for (const std::wstring& name : reg_.GetValueNames()) names.push_back(shell_.ToAnsi(name));
    return names;
}

bool TRegistry::ListSection(std::vector<TListedValue>& values) {
    values.clear();
    if (!OpenSection(false)) {
        const long error = reg_.LastOpenError();
        return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound;
    }
    std::vector<platform::RegNamedValue<wchar_t>> listed;
    bool complete = reg_.ReadValues(listed);
    for (platform::RegNamedValue<wchar_t>& value : listed) {
        // Each listed value is let go once converted: a large key is never held twice whole.
        const platform::RegNamedValue<wchar_t> raw = std::exchange(value, {});
        TListedValue entry;
        entry.Name = shell_.ToAnsi(raw.name);
        if (entry.Name.empty() && !raw.name.empty()) {
            complete = false;  // a name this program cannot address
            continue;
        }
        if (raw.value.type == platform::kRegSz || raw.value.type == platform::kRegExpandSz) {
            const std::wstring text = FromRegSzBytes(raw.value.data);
            std::string converted = shell_.ToAnsi(text);
            if (!converted.empty() || text.empty())
                entry.Text = std::move(converted);
            else
                complete = false;  // a text that is there but could not be read
            const size_t second = (text.size() + 1) * 2;
            if (raw.value.data.size() > second) {
                const std::wstring after = FromRegSzBytes(raw.value.data.substr(second));
                entry.After = shell_.ToAnsi(after);
                // Read as empty, a part that is there would change what the value says.
                if (entry.After.empty() && !after.empty()) complete = false;
            }
        }
        values.push_back(std::move(entry));
    }
    return complete;
}

bool TRegistry::DeleteValue(const std::string& name) {
    if (!OpenSection(false)) return false;
    const std::wstring wideName = Wide(name);
    if (wideName.empty() && !name.empty()) return false;
    return reg_.DeleteValue(wideName);
}

bool TRegistry::WriteUninstallEntry(const std::string& entryName, const std::string& uninstallCommand,
                                    const std::string& displayVersion) {
    return WriteUninstallEntry(entryName, uninstallCommand, displayVersion, UninstallDetails{});
}

bool TRegistry::WriteUninstallEntry(const std::string& entryName, const std::string& uninstallCommand,
                                    const std::string& displayVersion, const UninstallDetails& details) {
    reg_.CloseKey();
    SetRoot(uninstallRoot_);
    bool result = false;
    try {
        // A user's own Uninstall key need not exist yet; the machine's always does.
        if (reg_.OpenKey(kUninstallKey, uninstallRoot_ == TRootOption::hkCurrentUser)) {
            result = true;
            // The values belong in the entry's own key and nowhere else: an empty
            // name would mean the Uninstall key itself, and a failed open would
            // leave the Uninstall key current.
            const std::wstring wideName = Wide(entryName);
            if (!wideName.empty() && reg_.OpenKey(kUninstallKey + L"\\" + wideName, true)) {
                reg_.WriteString(L"DisplayName", Wide(entryName));
                reg_.WriteString(L"UninstallString", Wide(uninstallCommand));
                if (!displayVersion.empty()) reg_.WriteString(L"DisplayVersion", Wide(displayVersion));
                const std::pair<const wchar_t*, const std::string*> texts[] = {
                    {L"Publisher", &details.Publisher},
                    {L"DisplayIcon", &details.DisplayIcon},
                    {L"InstallLocation", &details.InstallLocation},
                    {L"QuietUninstallString", &details.QuietUninstallString},
                    {L"InstallDate", &details.InstallDate},
                    {L"URLInfoAbout", &details.URLInfoAbout},
                    {L"HelpLink", &details.HelpLink},
                };
                for (const auto& [name, text] : texts)
                    if (!text->empty()) reg_.WriteString(name, Wide(*text));
                // REG_DWORD, as Windows reads them; the size in KB.
                const std::pair<const wchar_t*, const std::optional<std::uint32_t>*> numbers[] = {
                    {L"EstimatedSize", &details.EstimatedSizeKB},
                    {L"VersionMajor", &details.VersionMajor},
                    {L"VersionMinor", &details.VersionMinor},
                };
                for (const auto& [name, number] : numbers)
                    if (*number) reg_.WriteInteger(name, static_cast<std::int32_t>(**number));
                if (details.NoModify) reg_.WriteInteger(L"NoModify", 1);
                if (details.NoRepair) reg_.WriteInteger(L"NoRepair", 1);
            }
        }
    } catch (...) {
        reg_.CloseKey();
        RestoreRoot();
        throw;
    }
    reg_.CloseKey();
    RestoreRoot();
    return result;
}

bool TRegistry::DeleteUninstallEntry(const std::string& entryName) {
    if (entryName.empty()) return true;
    // An entry name that did not convert must never make this the whole Uninstall key.
    const std::wstring wideName = Wide(entryName);
    if (wideName.empty()) return false;
    reg_.CloseKey();
    SetRoot(uninstallRoot_);
    const std::wstring path = kUninstallKey + L"\\" + wideName;
    bool gone = reg_.DeleteKey(path);
    if (!gone) {
        gone = !reg_.OpenKey(path, false) && (reg_.LastOpenError() == platform::kErrorFileNotFound ||
                                              reg_.LastOpenError() == platform::kErrorPathNotFound);
        reg_.CloseKey();
    }
    RestoreRoot();
    return gone;
}

}  // namespace orvik
