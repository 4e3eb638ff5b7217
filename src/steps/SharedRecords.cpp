#include "steps/SharedRecords.h"

#include <memory>
#include <vector>

#include "common/StringList.h"
#include "common/Text.h"
#include "ide/LibraryInstall.h"
#include "settings/EasyRegistry.h"
#include "steps/DisabledPackages.h"
#include "steps/IdePath.h"
#include "steps/PathRegistration.h"
#include "steps/SameFolder.h"
#include "steps/WasThere.h"

namespace orvik {

namespace {

using platform::KeyAccess;
using platform::RootKey;

// The key names of the program's settings are not the user's to nest without
// end: a few levels hold every RegistrySection and choices section there is,
// and a key tree made to be endless cannot hold the removal up.
constexpr int kDeepestLog = 6;
constexpr size_t kMostLogs = 256;
constexpr const char* kLogKeyName = "Log";

std::string Normal(const std::string& text) { return UpperAscii(RemoveBackslash(Trim(text))); }

// The names of the key's subkeys; false when they could not be listed whole
// (a missing key has none).
bool SubKeysOf(platform::RegistryA& registry, const std::string& key, std::vector<std::string>& names) {
    platform::RegKey handle;
    const long opened = registry.OpenKey(RootKey::CurrentUser, key, KeyAccess::Read, handle);
    if (opened == platform::kErrorFileNotFound || opened == platform::kErrorPathNotFound) return true;
    if (opened != platform::kErrorSuccess || !handle) return false;
    std::string name;
    for (std::uint32_t index = 0;; ++index) {
        const long rc = registry.EnumKey(*handle, index, name);
        if (rc == platform::kErrorNoMoreItems) return true;
        if (rc != platform::kErrorSuccess) return false;
        names.push_back(name);
    }
}

// The keys below Base (relative to it, "\" between the parts) named "Log"
// that lie at least one level down: <RegistrySection parts>\<choices>\Log.
// False when a key could not be listed whole.
bool FindLogs(platform::RegistryA& registry, const std::string& base, const std::string& below, int depth,
              std::vector<std::string>& found) {
    if (depth > kDeepestLog) return true;
    std::vector<std::string> names;
    bool whole = SubKeysOf(registry, below.empty() ? base : base + "\\" + below, names);
    for (const std::string& name : names) {
        if (found.size() >= kMostLogs) return whole;
        const std::string path = below.empty() ? name : below + "\\" + name;
        if (SameTextAscii(name, kLogKeyName) && !below.empty())
            found.push_back(path);
        else
            whole = FindLogs(registry, base, path, depth + 1, found) && whole;
    }
    return whole;
}

// The kinds whose registrations count as one: a package that was there when
// the other installed it is one the other relies on all the same.
const char* RegistrationKind(LogEntry kind) {
    switch (kind) {
        case LogEntry::Package:
        case LogEntry::PackageWas: return "package";
        case LogEntry::Win64Package:
        case LogEntry::Win64PackageWas: return "package64";
        case LogEntry::Component: return "component";
        case LogEntry::Help: return "help";
        case LogEntry::HelpWas: return "helpwas";
        case LogEntry::IdePath: return "idepath";
        case LogEntry::IdePath64: return "idepath64";
        default: return nullptr;
    }
}

// The text a registration is known by, in its kind.
std::string RegistrationText(const LoggedEntry& entry) {
    switch (entry.Kind) {
        case LogEntry::Component: return UpperAscii(Trim(entry.Value)) + "|" + UpperAscii(Trim(entry.After));
        case LogEntry::IdePath:
        case LogEntry::IdePath64: {
            const std::optional<IdePathRecord> record = ParseIdePathRecord(entry.Value);
            return record ? Normal(record->Folder) : std::string();
        }
        default: return Normal(entry.Value);
    }
}

// A package's file name, by which a Disabled Packages record names it.
std::string PackageFileThing(bool x64, const std::string& path) {
    return std::string(x64 ? "file64|" : "file|") + UpperAscii(ExtractFileName(Trim(path)));
}

// A component class whatever its page.
std::string ClassThing(const LoggedEntry& entry) { return "class|" + UpperAscii(Trim(entry.Value)); }

}  // namespace

void RecordInstallation(SetupSession& session) {
    const std::pair<const char*, std::string> values[] = {{kInstallNameValue, session.InstallName},
                                                          {kIdeKeyValue, session.Install.UserKey}};
    for (const auto& [name, text] : values) {
        if (text.empty()) continue;
        try {
            if (session.Log.ReadLogText(name) == text) continue;
        } catch (const ERegistryException&) {
            // another type (a hand edit): written anew
        }
        session.Log.WriteLogText(name, text);
    }
}

void SharedRecords::Put(const std::string& thing, const std::string& name) { things_.emplace(thing, name); }

std::optional<std::string> SharedRecords::Find(const std::string& thing) const {
    const auto found = things_.find(thing);
    if (found == things_.end()) return std::nullopt;
    return found->second;
}

void SharedRecords::Add(platform::FileSystem& files, const std::string& name, Relation relation,
                        const LogContents& log) {
    const bool sameIde = relation.SameIde;
    for (const LoggedEntry& entry : log.Entries) {
        if (entry.Kind == LogEntry::File || entry.Kind == LogEntry::Dir) {
            if (!IsAbsolutePath(entry.Value)) continue;  // nothing the log's removal would touch
            const std::string key = FolderKey(files, entry.Value);
            paths_.emplace(key, name);
            if (entry.Kind == LogEntry::File) Put("file|" + key, name);
            if (entry.Kind == LogEntry::Dir) Put("dir|" + key, name);
            continue;
        }
        if (!sameIde) continue;
        if (const char* kind = RegistrationKind(entry.Kind)) {
            const std::string text = RegistrationText(entry);
            if (!text.empty()) {
                Put(std::string(kind) + "|" + text, name);
                texts_.emplace(std::string(kind) + "|" + text, entry.Value);
            }
            if (entry.Kind == LogEntry::Component) Put(ClassThing(entry), name);
            if (entry.Kind == LogEntry::Package || entry.Kind == LogEntry::Win64Package)
                Put(PackageFileThing(entry.Kind == LogEntry::Win64Package, entry.Value), name);
        }
    }
    if (!sameIde) return;
    if (const std::optional<std::string> page = log.Text(kCreatedPageValue); page && !Trim(*page).empty())
        Put("page|" + Normal(*page), name);
    for (const TListedValue& value : log.Values)
        if (SameTextAscii(value.Name, kUnendedPageValue) && value.Text && !Trim(*value.Text).empty())
            texts_.emplace("unended|" + Normal(*value.Text), value.After);
    if (!log.Complete) return;
    for (const PathRecord& record : ReadPathRecords(log)) {
        if (!relation.SamePersonality && record.Which != TComponentInstall::IdePath::Browsing) continue;
        for (const std::string& entry : SplitList(record.Text).Lines())
            if (!Trim(entry).empty()) Put("path|" + UpperAscii(record.Name) + "|" + Normal(entry), name);
    }
}

std::optional<std::string> SharedRecords::File(const std::string& key) const { return Find("file|" + key); }

std::optional<std::string> SharedRecords::MadeFolder(const std::string& key) const { return Find("dir|" + key); }

std::optional<std::string> SharedRecords::Folder(const std::string& key) const {
    if (std::optional<std::string> made = MadeFolder(key)) return made;
    if (key.empty()) return std::nullopt;
    // The keys inside the folder follow one another in the map's order.
    const std::string inside = key + "\\";
    const auto next = paths_.lower_bound(inside);
    if (next != paths_.end() && next->first.compare(0, inside.size(), inside) == 0) return next->second;
    return std::nullopt;
}

std::optional<std::string> SharedRecords::Registration(const LoggedEntry& entry) const {
    if (entry.Kind == LogEntry::DisabledPackage || entry.Kind == LogEntry::DisabledPackage64) {
        const std::optional<DisabledPackageRecord> record = ParseDisabledRecord(entry.Value);
        if (!record) return std::nullopt;
        return Find(PackageFileThing(entry.Kind == LogEntry::DisabledPackage64, record->Name));
    }
    // Without its page (a log that did not record it, or one read in part) a
    // class is shared wherever the other put it: its removal takes it off every page.
    if (entry.Kind == LogEntry::Component && Trim(entry.After).empty()) return Find(ClassThing(entry));
    const char* kind = RegistrationKind(entry.Kind);
    if (kind == nullptr) return std::nullopt;
    const std::string text = RegistrationText(entry);
    if (text.empty()) return std::nullopt;
    return Find(std::string(kind) + "|" + text);
}

std::optional<std::string> SharedRecords::CreatedPage(const std::string& page) const {
    return Find("page|" + Normal(page));
}

std::optional<std::string> SharedRecords::UnendedPage(const std::string& page) const {
    const auto found = texts_.find("unended|" + Normal(page));
    if (found == texts_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> SharedRecords::RecordedText(const LoggedEntry& entry) const {
    const char* kind = RegistrationKind(entry.Kind);
    if (kind == nullptr) return std::nullopt;
    const auto found = texts_.find(std::string(kind) + "|" + RegistrationText(entry));
    if (found == texts_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> SharedRecords::PathEntry(const std::string& recordName, const std::string& entry) const {
    if (Trim(entry).empty()) return std::nullopt;
    return Find("path|" + UpperAscii(recordName) + "|" + Normal(entry));
}

SharedRecords ReadSharedRecords(SetupSession& session) {
    SharedRecords shared;
    TRegistry& store = session.ComponentRegistry;
    const std::string base = store.RootSection() + "\\" + store.CompanyName();
    const std::string own = session.Log.LogKeyPath();
    std::vector<std::string> logs;
    shared.Complete = FindLogs(session.Platform.registryA, base, "", 1, logs);
    for (const std::string& path : logs) {
        if (SameTextAscii(base + "\\" + path, own)) continue;
        // <RegistrySection>\<choices section>\Log; the RegistrySection may be empty or hold a "\".
        const std::string section = path.substr(0, path.size() - std::string(kLogKeyName).size() - 1);
        const size_t cut = section.rfind('\\');
        const std::string product = cut == std::string::npos ? std::string() : section.substr(0, cut);
        const std::string choices = cut == std::string::npos ? section : section.substr(cut + 1);
        TRegistry registry(session.Platform);
        registry.SetRootSection(store.RootSection());
        registry.SetCompanyName(store.CompanyName());
        registry.SetProductName(product);
        InstallLog log(registry, session.State, session.Platform.files, choices);
        const LogContents contents = log.ReadLog();
        if (!contents.Complete) shared.Complete = false;
        if (contents.Entries.empty() && contents.Values.empty()) continue;
        const std::optional<std::string> ideKey = contents.Text(kIdeKeyValue);
        SharedRecords::Relation relation;
        relation.SameIde = ideKey && !ideKey->empty() ? SameTextAscii(*ideKey, session.Install.UserKey)
                                                      : SameTextAscii(choices, session.Log.ChoicesSection());
        // The choices section begins with the first word of the Language, which
        // tells Delphi from the other personalities.
        relation.SamePersonality = relation.SameIde && StartsWithText(choices, "Delphi") == session.Install.IsDelphi;
        const std::optional<std::string> installName = contents.Text(kInstallNameValue);
        shared.Add(session.Platform.files, installName && !installName->empty() ? *installName : section, relation,
                   contents);
    }
    return shared;
}

const SharedRecords& SharedWith(SetupSession& session) {
    if (!session.Shared) session.Shared = std::make_shared<const SharedRecords>(ReadSharedRecords(session));
    return *session.Shared;
}

namespace {

// The key of a full path for the shared records; empty when nothing is shared
// or the path is not a full one.
std::string SharedKey(SetupSession& session, const std::string& path) {
    if (SharedWith(session).Empty() || !IsAbsolutePath(path)) return {};
    return FolderKey(session.Platform.files, path);
}

}  // namespace

bool SharedFile(SetupSession& session, const std::string& path) {
    const std::string key = SharedKey(session, path);
    return !key.empty() && SharedWith(session).File(key);
}

bool SharedMadeFolder(SetupSession& session, const std::string& folder) {
    const std::string key = SharedKey(session, folder);
    return !key.empty() && SharedWith(session).MadeFolder(key);
}

bool RecordSharedFolders(SetupSession& session, const std::string& target) {
    std::vector<std::string> made;
    for (std::string folder = RemoveBackslash(target); folder.size() >= 3;) {
        if (SharedMadeFolder(session, folder) && session.Platform.files.FolderExists(folder)) made.push_back(folder);
        const std::string parent = RemoveBackslash(ExtractFilePath(folder));
        if (parent.size() >= folder.size()) break;
        folder = parent;
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (!session.Log.LogItem(LogEntry::Dir, *it)) return false;
    return true;
}

std::string AlsoInstalledText(const std::string& name, const std::string& what) {
    return "also installed by " + name + ": " + what;
}

}  // namespace orvik
