#include "setup/LocalUninstaller.h"

#include "addon/AddOnPaths.h"
#include "common/DosTime.h"
#include "common/Text.h"
#include "config/Config.h"
#include "steps/InstallLog.h"

namespace orvik {

namespace {

constexpr char kCompanyFolder[] = "Marrowind";
constexpr char kUninstallFolder[] = "Uninstall";

// One folder name from a text of the configuration: characters Windows
// refuses in a name become "_", trailing dots and blanks go (Windows drops
// them), and a name of dots only or a device name is made harmless.
std::string SafeFolderName(const std::string& text) {
    std::string name;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool refused = u < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
        name += refused ? '_' : c;
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    if (name.empty()) return {};
    if (addon::IsDeviceName(name)) name = "_" + name;
    return name;
}

std::vector<std::string> SafeParts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path + "\\") {
        if (c != '\\' && c != '/') {
            part += c;
            continue;
        }
        if (std::string name = SafeFolderName(part); !name.empty()) parts.push_back(std::move(name));
        part.clear();
    }
    return parts;
}

// The 32-bit Program Files folder: the 32-bit program reads it from the
// registry's 32-bit view, as the add-on does.
std::string ProgramFiles32(platform::Shell& shell) {
    if (std::string x86 = shell.GetEnv("ProgramFiles(x86)"); addon::IsFullPath(x86)) return x86;
    if (std::string folder = shell.GetEnv("ProgramFiles"); addon::IsFullPath(folder)) return folder;
    return {};
}

// The base folder's "Marrowind\Uninstall" parts at the end of a folder path,
// which then is an uninstaller folder's parent chain.
bool EndsInUninstallRoot(const std::string& folder) {
    const std::string tail = std::string("\\") + kCompanyFolder + "\\" + kUninstallFolder;
    return folder.size() > tail.size() && SameTextAscii(folder.substr(folder.size() - tail.size()), tail);
}

}  // namespace

std::string UninstallerRoot(platform::Shell& shell, bool elevated) {
    const std::string base = elevated ? ProgramFiles32(shell) : shell.GetEnv("LOCALAPPDATA");
    if (!addon::IsFullPath(base)) return {};
    return AddBackslash(base) + kCompanyFolder + "\\" + kUninstallFolder;
}

std::string UninstallerFolder(platform::Shell& shell, bool elevated, const std::string& registrySection,
                              const std::string& choicesSection) {
    std::string folder = UninstallerRoot(shell, elevated);
    if (folder.empty()) return {};
    std::vector<std::string> parts = SafeParts(registrySection);
    const std::string section = SafeFolderName(choicesSection);
    if (section.empty()) return {};
    parts.push_back(section);
    for (const std::string& part : parts) folder += "\\" + part;
    return folder;
}

bool RunsFromUninstallerFolder(platform::Shell& shell, const std::string& programPath) {
    const std::string folder = RemoveBackslash(ExtractFilePath(programPath));
    for (const bool elevated : {false, true}) {
        const std::string root = UninstallerRoot(shell, elevated);
        if (!root.empty() && addon::LiesBelow(folder, root)) return true;
    }
    return false;
}

std::string InstallUninstaller(platform::Platform& platform, InstallLog& log, const std::string& programPath,
                               const std::string& configFile, const std::string& folder) {
    if (folder.empty() || programPath.empty()) return {};
    std::string copy = AddBackslash(folder) + ExtractFileName(programPath);
    if (SamePath(RemoveBackslash(ExtractFilePath(programPath)), RemoveBackslash(folder))) return programPath;
    platform::FileSystem& files = platform.files;
    // A target of the installation, as the groups' folders are: the removal
    // takes away only files below one.
    if (!log.LogTarget(folder)) return {};
    log.LogDir(folder);
    if (!files.FolderExists(folder)) return {};
    for (const auto& [from, to] : {std::pair{programPath, copy}, std::pair{configFile, ConfigFilePath(copy)}}) {
        const std::vector<platform::FindEntry> found = files.Find(from);
        if (found.size() != 1 || found.front().IsFolder()) return {};
        if (!log.LogItem(LogEntry::File, to)) return {};
        std::optional<std::uint32_t> mark;
        if (found.front().dosTime != 0) mark = DosClearTimeOfDay(found.front().dosTime);
        if (files.CopyFileAs(from, to, platform::kAttrNormal, mark, {}) != platform::kErrorSuccess) return {};
    }
    return copy;
}

UninstallerLeftovers LeftoversOf(const std::string& programPath) {
    UninstallerLeftovers leftovers;
    std::string folder = RemoveBackslash(ExtractFilePath(programPath));
    std::vector<std::string> chain;
    while (folder.size() > 3) {
        chain.push_back(folder);
        if (EndsInUninstallRoot(folder)) {
            chain.push_back(RemoveBackslash(ExtractFilePath(folder)));  // Marrowind itself
            break;
        }
        const std::string parent = RemoveBackslash(ExtractFilePath(folder));
        if (parent.size() >= folder.size()) return {};
        folder = parent;
    }
    // The uninstaller's own folder lies below the root, never is it.
    if (chain.size() < 3 || !EndsInUninstallRoot(chain[chain.size() - 2])) return {};
    leftovers.files = {programPath, ConfigFilePath(programPath)};
    leftovers.folders = std::move(chain);
    return leftovers;
}

bool DeleteLeftovers(platform::FileSystem& files, const UninstallerLeftovers& leftovers) {
    if (leftovers.folders.empty()) return false;
    for (const std::string& file : leftovers.files) files.DeleteFile(file);
    for (const std::string& folder : leftovers.folders)
        if (files.RemoveFolder(folder) != platform::kErrorSuccess) break;
    return !files.FolderExists(leftovers.folders.front());
}

}  // namespace orvik
