// The distribution's files for one group as the platform lists them, read
// once before anything is copied: the copy, the free-space check and the
// install plan all take their files from this one listing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace orvik {

struct UnreadableFolder {
    std::string Folder;
    long Error = 0;  // the listing's Win32 error
};

struct SourceTree {
    // Where the target lies from the source. Same: the files are there
    // already; Overlapping: one holds the other, and nothing can be copied.
    enum class Placement { Apart, Same, Overlapping };
    struct Entry {
        std::string Relative;  // below the source folder, "\"-separated
        platform::FindEntry Found;
        int Depth = 0;  // 0 for an entry of the source folder itself
    };
    Placement Where = Placement::Apart;
    std::vector<Entry> Entries;  // folders before what they hold, in the order listed
    // The first folder of the tree that could not be listed whole: its files
    // are not all in Entries, so the tree cannot be copied.
    std::optional<UnreadableFolder> Unreadable;
};

// Lists the tree below Source, skipping "." and ".." and every name the Unix
// way hidden (version-control folders); nothing is listed unless Target lies apart.
// The listing stops at a folder that cannot be listed (Unreadable).
SourceTree ListSourceTree(platform::FileSystem& files, const std::string& source, const std::string& target);

}  // namespace orvik
