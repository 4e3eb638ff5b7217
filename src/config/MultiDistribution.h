// A distribution for several IDE versions: Setup.exe in a folder without a
// configuration of its own, and one subfolder per IDE (one level down) that is
// a complete one-IDE distribution. The groups that are the same for every IDE
// (sources, demos, help, documentation), the licence, the read-me and the
// add-on may stand once in the top folder; a subfolder without its own uses those.
#pragma once

#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace orvik {

// The source sub-folders a subfolder may leave to the top folder. Packages,
// units and include files are built for one IDE and always come from its subfolder.
inline constexpr const char* kSharedGroupFolders[] = {"Source", "Demos", "Help", "Doc"};
// The add-on's folder, shared the same way.
inline constexpr const char* kAddOnFolder = "tessel";

// One IDE's subfolder.
struct IdePart {
    std::string Name;        // the subfolder's name as found ("Delphi 12")
    std::string Folder;      // its full path, ending in "\"
    std::string ConfigFile;  // Folder + the configuration's name
};

struct DistributionLayout {
    std::string TopFolder;       // ending in "\"
    std::string ConfigName;      // "Setup.ini": the program's name with ".ini"
    std::vector<IdePart> Parts;  // in name order; empty for a one-IDE distribution
    bool ForSeveralIdes() const { return !Parts.empty(); }
};

// The layout of the distribution in folder (configName: the program's name with
// ".ini"). A configuration in the folder itself makes it a one-IDE distribution,
// exactly as before; otherwise every subfolder holding that file is a part.
DistributionLayout FindDistribution(platform::FileSystem& files, const std::string& folder,
                                    const std::string& configName);
// The same for the running program's own folder.
DistributionLayout FindProgramDistribution(platform::FileSystem& files, const std::string& programPath);

// Where a part takes one of the shared items from (a source group's folder,
// the add-on folder, a licence or read-me file): its own when the subfolder has
// it, else the top folder's. Other names always come from the subfolder.
std::string PartItemPath(platform::FileSystem& files, const DistributionLayout& layout, const IdePart& part,
                         const std::string& relative);
// True for the names PartItemPath may take from the top folder.
bool IsSharedItem(const std::string& relative);

// The first of names (file names) the part or, when it has none of them, the
// top folder holds; empty when neither does. The licence and the read-me are
// found this way: a subfolder's own set of them wins as a whole.
std::string PartFile(platform::FileSystem& files, const DistributionLayout& layout, const IdePart& part,
                     const std::vector<std::string>& names);

}  // namespace orvik
