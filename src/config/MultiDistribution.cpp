#include "config/MultiDistribution.h"

#include <algorithm>

#include "common/Text.h"
#include "config/Config.h"

namespace orvik {

DistributionLayout FindDistribution(platform::FileSystem& files, const std::string& folder,
                                    const std::string& configName) {
    DistributionLayout layout;
    layout.TopFolder = AddBackslash(folder);
    layout.ConfigName = configName;
    if (files.FileExists(layout.TopFolder + configName)) return layout;
    for (const platform::FindEntry& entry : files.Find(layout.TopFolder + "*.*")) {
        if (!entry.IsFolder() || entry.name.empty() || entry.name.front() == '.') continue;
        const std::string sub = layout.TopFolder + entry.name + "\\";
        if (files.FileExists(sub + configName)) layout.Parts.push_back({entry.name, sub, sub + configName});
    }
    // Name order, whatever order the file system lists them in.
    std::sort(layout.Parts.begin(), layout.Parts.end(),
              [](const IdePart& a, const IdePart& b) { return UpperAscii(a.Name) < UpperAscii(b.Name); });
    return layout;
}

DistributionLayout FindProgramDistribution(platform::FileSystem& files, const std::string& programPath) {
    return FindDistribution(files, ExtractFilePath(programPath), ExtractFileName(ConfigFilePath(programPath)));
}

bool IsSharedItem(const std::string& relative) {
    if (SameTextAscii(relative, kAddOnFolder)) return true;
    for (const char* shared : kSharedGroupFolders)
        if (SameTextAscii(relative, shared)) return true;
    return false;
}

std::string PartItemPath(platform::FileSystem& files, const DistributionLayout& layout, const IdePart& part,
                         const std::string& relative) {
    std::string own = part.Folder + relative;
    if (!IsSharedItem(relative) || files.FolderExists(own)) return own;
    return layout.TopFolder + relative;
}

std::string PartFile(platform::FileSystem& files, const DistributionLayout& layout, const IdePart& part,
                     const std::vector<std::string>& names) {
    for (const std::string& folder : {part.Folder, layout.TopFolder})
        for (const std::string& name : names)
            if (files.FileExists(folder + name)) return folder + name;
    return {};
}

}  // namespace orvik
