// The checker's parts, each over the same loaded distribution (internal to the checker).
#pragma once

#include <string>

#include "checker/Checker.h"
#include "common/StringList.h"
#include "config/MultiDistribution.h"
#include "ide/IdeCatalog.h"

namespace orvik::checker {

// What the IDE checks found out about the IDE, for the later checks.
struct IdeFacts {
    const IdeRelease* Release = nullptr;  // the release the configuration resolves to; nullptr when none
    // On the machine only: the 64-bit IDE's program is there, but its package list
    // key is not (the IDE makes it on its first start).
    bool KnownPackages64Missing = false;
};

struct Distribution {
    platform::FileSystem& Files;
    const CheckOptions& Options;
    StringList Config;   // Setup.ini's lines as the program loads them
    std::string Folder;  // with a trailing backslash
    Findings& Out;
    // One IDE of a distribution for several: its subfolder and "\" ("11\"),
    // which Options.ConfigName and every finding about its own files begin with.
    std::string Prefix;
    std::string IdeKey;  // the registry key the configuration names; set by CheckIdeSelection
    IdeFacts Ide;
    // The IDEs installed on this machine are listed once: for the first IDE of several.
    bool ListsInstalledIdes = true;

    std::string Path(const std::string& relative) const { return Folder + relative; }
    // Where a source group (or the add-on folder) is read from, below Folder:
    // the subfolder's own, or for a shared one that it lacks the top folder's.
    std::string Source(const std::string& group) const {
        if (Prefix.empty()) return group;
        if (!IsSharedItem(group) || Files.FolderExists(Path(Prefix + group))) return Prefix + group;
        return group;
    }
};

// 1-based line of the first line the global lookup takes for Key; 0 when none.
int GlobalKeyLine(const StringList& config, const std::string& key);

// Setup.ini's lines: byte-order mark, keys no one reads, duplicates, blanks
// before "=", global keys among the sections, unknown section words.
void CheckConfigLines(Distribution& dist);
// "Language" / "LanguageVersion": what they resolve to, and texts that read
// like another IDE; BDS macros for an IDE before BDS.
void CheckIdeSelection(Distribution& dist);
// "[REGISTER]" files the distribution lacks, package binaries that collide,
// "[DELETE]" lines that would be refused or reach too far, the licence file.
void CheckDistributionFiles(Distribution& dist);
// tessel\Setup.dat: lines the add-on installer would refuse or ignore.
void CheckAddOnScript(Distribution& dist);
// With the registry of this machine: PACKAGE and PACKAGE64 lines whose package
// the IDE here keeps disabled, and package folders its PATH does not hold.
void CheckOnThisMachine(Distribution& dist);
// The previous release's Setup.ini: names whose change orphans the installation.
void CheckAgainstPrevious(Distribution& dist);
// The licence file the window shows (Prefix: one IDE's own).
void CheckLicence(Distribution& dist);

}  // namespace orvik::checker
