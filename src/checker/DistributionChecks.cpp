// The distribution's files against what Setup.ini asks of them: where the
// install run will look for a PACKAGE or HELP file, where package binaries
// land, how far a "[DELETE]" line reaches, and whether the licence can be shown.
#include <algorithm>
#include <map>
#include <vector>

#include "checker/Checks.h"
#include "common/Text.h"
#include "config/Config.h"
#include "steps/FileCopy.h"
#include "steps/Removal.h"

namespace orvik::checker {

namespace {

// The seven source sub-folders beside the program, in the window's order.
constexpr const char* kSourceFolders[] = {"Package", "Units", "Include", "Source", "Demos", "Help", "Doc"};

// A file of the distribution: its path below the distribution folder.
struct DistFile {
    // For one IDE of several the path begins with its subfolder, as in "11\Package\...", unless a
    // shared folder is taken from the top. Findings about the file use it as their file name.
    std::string Relative;   // "Package\Win64\OrvikD210.bpl"
    std::string Name;       // "OrvikD210.bpl"
    bool TopLevel = false;  // directly in its source sub-folder
    // Below Package\Win64: package binaries there go to the IDE's Win64 output folders.
    bool Win64 = false;
    bool Win64TopLevel = false;  // directly in Package\Win64, where PACKAGE64 looks
};

// Every file below Relative, as the copy walks it (names beginning with "." are never copied).
void ListFiles(platform::FileSystem& files, const std::string& folder, const std::string& relative, bool top,
               std::vector<DistFile>& out) {
    // The folder ends in a backslash and stays the same through the recursion; only the relative
    // part grows. The Win64 flags stay false here, as FilesOf sets them afterwards.
    for (const platform::FindEntry& entry : files.Find(folder + relative + "\\*.*")) {
        // This also drops "." and "..", which would otherwise be walked into without end.
        if (entry.name.empty() || entry.name.front() == '.') continue;
        if (entry.IsFolder())
            ListFiles(files, folder, relative + "\\" + entry.name, false, out);
        else
            out.push_back({relative + "\\" + entry.name, entry.name, top});
    }
}

std::vector<DistFile> FilesOf(Distribution& dist, const char* sourceFolder) {
    std::vector<DistFile> found;
    const std::string source = dist.Source(sourceFolder);
    ListFiles(dist.Files, dist.Folder, source, true, found);
    const std::string win64 = source + "\\" + kWin64PackageFolder + "\\";
    // Files of the other source folders keep both flags false, even below a folder of that name.
    if (SameTextAscii(sourceFolder, "Package")) {
        for (DistFile& file : found) {
            file.Win64 = StartsWithText(file.Relative, win64);
            // For "Package\Win64\A.bpl" the folder plus the bare name gives the whole path, so the
            // file is top level; "Package\Win64\Sub\A.bpl" is a Win64 file but not top level.
            file.Win64TopLevel = file.Win64 && SameTextAscii(file.Relative, win64 + file.Name);
        }
    }
    return found;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// These extensions and those of GoesToDcpFolder must not overlap: CheckPackageCollisions tells the
// two output folders apart by them.
bool IsPackageBinary(const std::string& name) {
    const std::string extension = LowerAscii(ExtractFileExt(name));
    return extension == ".bpl" || extension == ".dpl";
}

bool GoesToDcpFolder(const std::string& name) {
    const std::string extension = LowerAscii(ExtractFileExt(name));
    return extension == ".dcp" || extension == ".bpi" || extension == ".lib";
}

// The file of that name at the top or deeper; deeper, one outside the Win64 tree first.
const DistFile* FindByName(const std::vector<DistFile>& files, const std::string& name, bool topLevel) {
    // With topLevel true only files directly in the folder match, with false only deeper ones. A
    // Win64 hit gives way to a later one outside that tree, so a Win64 result means that no other
    // deeper file has the name; CheckPackageLine builds its error on this. The pointer is good
    // only while the vector is unchanged.
    const DistFile* found = nullptr;
    for (const DistFile& file : files)
        if (file.TopLevel == topLevel && SameTextAscii(file.Name, name) && (!found || (found->Win64 && !file.Win64)))
            found = &file;
    return found;
}

void CheckPackageLine(Distribution& dist, const std::vector<DistFile>& packages, const SectionLine& line) {
    const std::string file = dist.Options.ConfigName;
    const int at = line.Index + 1;
    // The value is a file name, a blank and a description: "OrvikD210.bpl Orvik Controls" is
    // looked up as "OrvikD210.bpl".
    const std::string name = TextBefore(line.Value, " ");
    // A name with a folder could never equal DistFile::Name, which is the bare file name, so it
    // gets a finding of its own instead of being called missing.
    if (name.find_first_of("\\/:") != std::string::npos) {
        dist.Out.Add(file, at, Severity::Error,
                     "PACKAGE " + Quoted(name) +
                         " holds a folder: Setup looks for the file name in the package "
                         "folders, so the line fails");
        return;
    }
    if (FindByName(packages, name, true)) {
        if (TextAfter(line.Value, " ").empty())
            dist.Out.Add(file, at, Severity::Note,
                         "PACKAGE " + name + " has no description: the IDE lists the package by its file name");
        return;
    }
    if (const DistFile* deeper = FindByName(packages, name, false)) {
        // The Win64 test has to come first: a Win64 package is a package binary too and would
        // otherwise get only the milder warning.
        if (deeper->Win64)
            dist.Out.Add(file, at, Severity::Error,
                         "PACKAGE " + name + " is only in " + ExtractFilePath(deeper->Relative) +
                             ": that is a Win64 package for the 64-bit IDE; register it with PACKAGE64, so the PACKAGE "
                             "line fails");
        else if (IsPackageBinary(name))
            dist.Out.Add(file, at, Severity::Warning,
                         "PACKAGE " + name + " is only in " + ExtractFilePath(deeper->Relative) +
                             ": it is found only where the IDE names a package output folder; put it directly in "
                             "Package");
        else
            dist.Out.Add(file, at, Severity::Error,
                         "PACKAGE " + name + " is only in " + ExtractFilePath(deeper->Relative) +
                             ": it is copied into a sub-folder where Setup does not look, so the line fails");
        return;
    }
    dist.Out.Add(file, at, Severity::Error,
                 "PACKAGE " + name +
                     " is not in the distribution's Package folder: the line fails (\"Failed to "
                     "install package\") and Setup ends with exit code 8");
}

// PACKAGE64 looks for the file directly in Package\Win64 (or the IDE's Win64
// package output folder, where the copy puts it).
void CheckPackage64Line(Distribution& dist, const std::vector<DistFile>& packages, const SectionLine& line) {
    const std::string file = dist.Options.ConfigName;
    const int at = line.Index + 1;
    const std::string name = TextBefore(line.Value, " ");
    if (name.find_first_of("\\/:") != std::string::npos) {
        dist.Out.Add(file, at, Severity::Error,
                     "PACKAGE64 " + Quoted(name) +
                         " holds a folder: Setup looks for the file name in the Win64 "
                         "package folders, so the line fails");
        return;
    }
    std::string where;
    // A file directly in Package\Win64 settles the line; any other place is only remembered for
    // the message. With "Package\OrvikD210.bpl" alone, the error adds that the file is only in
    // "Package\".
    for (const DistFile& each : packages) {
        if (!SameTextAscii(each.Name, name)) continue;
        if (each.Win64TopLevel) {
            // The IDE checks must have filled dist.Ide before this; until then the flag is false
            // and the warning does not appear.
            if (dist.Ide.KnownPackages64Missing)
                dist.Out.Add(file, at, Severity::Warning,
                             "PACKAGE64 " + name +
                                 ": the 64-bit IDE is installed here, but its \"Known Packages x64\" key is not there "
                                 "yet (the IDE makes it on its first start): the line fails and Setup ends with exit "
                                 "code 8; start the 64-bit IDE once before installing");
            return;
        }
        where = ExtractFilePath(each.Relative);
    }
    dist.Out.Add(file, at, Severity::Error,
                 "PACKAGE64 " + name + " is not in the distribution's Package\\" + kWin64PackageFolder + " folder" +
                     (where.empty() ? std::string() : " (only in " + where + ")") +
                     ": where the 64-bit IDE is installed the line fails (\"Failed to install package\") and Setup "
                     "ends with exit code 8");
}

void CheckHelpLine(Distribution& dist, const std::vector<DistFile>& help, const SectionLine& line) {
    const std::string file = dist.Options.ConfigName;
    // The whole value is the file name, with no description after it. Only a file directly in Help
    // counts, so one that lies deeper, or a value with a folder in it, is reported.
    if (FindByName(help, line.Value, true)) return;
    dist.Out.Add(file, line.Index + 1, Severity::Error,
                 "HELP " + line.Value +
                     " is not in the distribution's Help folder: the line fails (\"Failed to "
                     "register helpfile\") and Setup ends with exit code 8");
}

// Two files of one name from different sub-folders of Package land in the
// same output folder: the later copy replaces the earlier.
void CheckPackageCollisions(Distribution& dist, const std::vector<DistFile>& packages) {
    // The key joins tree and name: "32|ORVIKD210.BPL" and "64|ORVIKD210.BPL" are separate groups,
    // because the two go to different output folders. The extension is part of the name, so a
    // group holds one kind of file and its first entry can speak for the others. The pointers need
    // the vector to stay unchanged.
    std::map<std::string, std::vector<const DistFile*>> byName;
    for (const DistFile& file : packages)
        if (IsPackageBinary(file.Name) || GoesToDcpFolder(file.Name))
            byName[(file.Win64 ? "64|" : "32|") + UpperAscii(file.Name)].push_back(&file);
    for (const auto& [name, same] : byName) {
        if (same.size() < 2) continue;
        std::string list;
        for (const DistFile* file : same) list += (list.empty() ? "" : ", ") + file->Relative;
        dist.Out.Add(same.front()->Relative, 0, Severity::Error,
                     list + " land in one folder (the IDE's " + (same.front()->Win64 ? "Win64 " : "") +
                         (IsPackageBinary(same.front()->Name) ? "package" : "DCP") +
                         " output folder): the last one copied replaces the others");
    }
}

// A mask whose name part is only wildcards ("*.bpl", "*.*") reaches every
// vendor's files in the IDE's library folders.
bool TooBroadMask(const std::string& mask) {
    // The part before the last dot is judged, or the whole mask when it has no dot. "*.bpl" leaves
    // no fixed character and "Or*.bpl" two, so both are too broad; "Orv*.bpl" has three and
    // passes.
    const std::string stem = mask.substr(0, mask.rfind('.') == std::string::npos ? mask.size() : mask.rfind('.'));
    size_t fixed = 0;
    for (const char c : stem)
        if (c != '*' && c != '?') ++fixed;
    return fixed < 3;
}

void CheckDeleteFile(Distribution& dist, const SectionLine& line) {
    const std::string file = dist.Options.ConfigName;
    // A refused mask deletes nothing, so its breadth no longer matters and the check ends here.
    if (!IsPlainFileMask(line.Value)) {
        dist.Out.Add(file, line.Index + 1, Severity::Error,
                     "FILE " + Quoted(line.Value) +
                         " is refused: a mask may not hold \\, /, : or .., so it deletes "
                         "nothing");
        return;
    }
    if (TooBroadMask(line.Value))
        dist.Out.Add(file, line.Index + 1, Severity::Error,
                     "FILE " + Quoted(line.Value) +
                         " is too broad: it deletes every matching file in the IDE's "
                         "library and package folders, other vendors' and the IDE's own included");
}

// Shared beginning of two names, ignoring letter case.
size_t CommonPrefix(const std::string& a, const std::string& b) {
    // For "OrvikD210" and "orvikR210" this gives 5; an empty text gives 0.
    size_t n = 0;
    while (n < a.size() && n < b.size() && UpperAscii(a.substr(n, 1)) == UpperAscii(b.substr(n, 1))) ++n;
    return n;
}

void CheckDeletePackage(Distribution& dist, const std::vector<std::string>& ownNames, const SectionLine& line) {
    const std::string file = dist.Options.ConfigName;
    const std::string text = line.Value;
    // The text is sought anywhere in a registered package's path, so a few letters or a path
    // separator would match far too many entries. Such a line needs no comparison with the
    // library's own names.
    if (text.size() < 4 || text.find_first_of("\\/$") != std::string::npos) {
        dist.Out.Add(file, line.Index + 1, Severity::Error,
                     "PACKAGE " + Quoted(text) +
                         " matches far more than this library's packages: every registered "
                         "package whose path contains it is unregistered, the IDE's own included");
        return;
    }
    // Vendor packages share a name stem ("Orvik" in OrvikD210 and OrvikR210);
    // a text that shares none with them reaches other vendors' packages.
    bool own = ownNames.empty();
    // An empty list leaves own true, as there is nothing to compare with; that also keeps
    // ownNames.front() below from being called on an empty list.
    for (const std::string& name : ownNames) {
        const std::string stem = ChangeFileExt(name, "");
        // Either test is enough: "OrvikR" shares five letters with the stem "OrvikD210", while
        // "D210" shares no beginning but is contained in it. One matching package silences the
        // warning.
        if (CommonPrefix(stem, text) >= 4 || UpperAscii(stem).find(UpperAscii(text)) != std::string::npos) own = true;
    }
    if (!own)
        dist.Out.Add(file, line.Index + 1, Severity::Warning,
                     "PACKAGE " + Quoted(text) + " shares no name stem with this library's packages (" +
                         ownNames.front() +
                         "...): it unregisters every package whose path contains it, other "
                         "vendors' too");
}

void CheckDeleteHelp(Distribution& dist, const SectionLine& line) {
    // Only the form of the name is checked. Whether the distribution holds the file does not
    // matter, since the removal works on the IDE's Help folder.
    if (line.Value.find_first_of("\\/:") == std::string::npos) return;
    dist.Out.Add(dist.Options.ConfigName, line.Index + 1, Severity::Error,
                 "HELP " + Quoted(line.Value) + " holds a folder: the removal looks only in the IDE's Help folder");
}

}  // namespace

void CheckLicence(Distribution& dist) {
    // The order decides: when license.rtf exists, license.txt is not looked at, even if the first
    // one has a finding. With neither present nothing is added here; CheckDistributionFiles notes
    // that for a single IDE.
    for (const std::string& name : {dist.Prefix + "license.rtf", dist.Prefix + "license.txt"}) {
        const std::string path = dist.Path(name);
        if (!dist.Files.FileExists(path)) continue;
        std::string bytes;
        if (dist.Files.ReadFile(path, bytes) != platform::kErrorSuccess) {
            dist.Out.Add(name, 0, Severity::Error, "cannot be read: Setup ends at start-up with exit code 5");
        } else if (bytes.empty()) {
            dist.Out.Add(name, 0, Severity::Error, "is empty: the customer is asked to agree to nothing");
        } else if (name.ends_with(".rtf") && bytes.rfind("{\\rtf", 0) != 0) {
            // Searching backwards from position 0 asks only whether the file begins with the RTF
            // mark. A UTF-16 license.rtf fails this test, so it is reported as not RTF and does
            // not reach the NUL test.
            dist.Out.Add(name, 0, Severity::Error,
                         "is not RTF (it does not begin with {\\rtf): the licence viewer shows it as plain text or "
                         "not at all");
        } else if (bytes.find('\0') != std::string::npos) {
            dist.Out.Add(name, 0, Severity::Error,
                         "holds NUL bytes (UTF-16 or binary): the viewer shows it cut short; save as ANSI text");
        }
        return;  // the first one found is the one shown
    }
}

namespace {

// The release number a package's name ends in ("OrvikD210.bpl": 210), when it is
// one some IDE's packages carry; 0 otherwise.
int PackageSuffixOf(const std::string& fileName) {
    const std::string stem = ChangeFileExt(fileName, "");
    // Digits are counted from the end: "OrvikD210" has three, "Orvik7" one. The size test stops a
    // name made of digits alone from running past its start.
    size_t digits = 0;
    while (digits < stem.size() && stem[stem.size() - 1 - digits] >= '0' && stem[stem.size() - 1 - digits] <= '9')
        ++digits;
    // The limit also keeps std::stoi from an empty string and from a number too large for int.
    // "Orvik2024" ends in four digits and yields 0.
    if (digits < 2 || digits > 3) return 0;
    const int number = std::stoi(stem.substr(stem.size() - digits));
    // A number that no release in the table uses, such as a library's own version, is not taken
    // for a suffix.
    for (const IdeRelease& release : IdeReleases())
        if (release.PackageSuffix == number) return number;
    return 0;
}

// A package built for another release than the one the configuration names:
// that IDE does not load it.
void CheckPackageSuffix(Distribution& dist, const std::string& name, const std::string& where, int line) {
    const IdeRelease* ide = dist.Ide.Release;
    const int suffix = PackageSuffixOf(name);
    // Without a resolved release, or without a suffix on either side, there is nothing to compare
    // and the package goes unreported.
    if (ide == nullptr || ide->PackageSuffix == 0 || suffix == 0 || suffix == ide->PackageSuffix) return;
    std::string built;
    // The loop does not stop at the first hit: releases that share the suffix are all named,
    // joined by " or ".
    for (const IdeRelease& release : IdeReleases())
        if (release.PackageSuffix == suffix) built += (built.empty() ? "" : " or ") + DisplayName(release);
    dist.Out.Add(where, line, Severity::Warning,
                 name + " carries the package suffix " + std::to_string(suffix) + " of " + built + ", but " +
                     DisplayName(*ide) + " takes " + std::to_string(ide->PackageSuffix) +
                     ": that IDE does not load a package built for another release");
}

}  // namespace

void CheckDistributionFiles(Distribution& dist) {
    const std::vector<DistFile> packages = FilesOf(dist, "Package");
    const std::vector<DistFile> help = FilesOf(dist, "Help");

    bool anything = false;
    // Once one folder has a file, the remaining ones are no longer walked. FilesOf goes through
    // dist.Source, so for one IDE of several a shared folder taken from the top counts as well.
    for (const char* folder : kSourceFolders) anything = anything || !FilesOf(dist, folder).empty();
    if (!anything)
        dist.Out.Add(dist.Prefix.empty() ? dist.Options.Folder : RemoveBackslash(dist.Prefix), 0, Severity::Error,
                     "none of Package, Units, Include, Source, Demos, Help and Doc holds a file: there is nothing to "
                     "install");

    // The names come from the files and from the [REGISTER] lines, so a package named only in
    // Setup.ini counts as the library's own. The list must be complete before the [DELETE] lines
    // are checked, or CheckDeletePackage could warn about the library's own names.
    std::vector<std::string> ownPackages;
    for (const DistFile& file : packages)
        if (IsPackageBinary(file.Name)) ownPackages.push_back(file.Name);
    ForEachSectionLine(dist.Config, kRegisterSection, [&](const SectionLine& line) {
        // A line without a value has its finding from CheckConfigLines.
        if (line.Value.empty()) return;
        if (line.Key == "PACKAGE") {
            CheckPackageLine(dist, packages, line);
            ownPackages.push_back(TextBefore(line.Value, " "));
        } else if (line.Key == "PACKAGE64") {
            CheckPackage64Line(dist, packages, line);
            ownPackages.push_back(TextBefore(line.Value, " "));
        } else if (line.Key == "HELP") {
            CheckHelpLine(dist, help, line);
        }
    });
    CheckPackageCollisions(dist, packages);
    // Every package binary once: on its [REGISTER] line, else as a file of the distribution.
    std::vector<std::string> suffixChecked;
    const auto checkSuffix = [&](const std::string& name, const std::string& where, int line) {
        for (const std::string& done : suffixChecked)
            if (SameTextAscii(done, name)) return;
        suffixChecked.push_back(name);
        CheckPackageSuffix(dist, name, where, line);
    };
    ForEachSectionLine(dist.Config, kRegisterSection, [&](const SectionLine& line) {
        if ((line.Key == "PACKAGE" || line.Key == "PACKAGE64") && !line.Value.empty())
            checkSuffix(TextBefore(line.Value, " "), dist.Options.ConfigName, line.Index + 1);
    });
    for (const DistFile& file : packages)
        if (IsPackageBinary(file.Name)) checkSuffix(file.Name, file.Relative, 0);

    ForEachSectionLine(dist.Config, kDeleteSection, [&](const SectionLine& line) {
        if (line.Value.empty()) return;
        if (line.Key == "FILE")
            CheckDeleteFile(dist, line);
        else if (line.Key == "PACKAGE")
            CheckDeletePackage(dist, ownPackages, line);
        else if (line.Key == "HELP")
            CheckDeleteHelp(dist, line);
    });
    // The licence of a distribution for several IDEs is checked once, apart.
    if (dist.Prefix.empty()) {
        // One IDE's distribution: its licence is the only one there could be.
        if (!dist.Files.FileExists(dist.Path("license.rtf")) && !dist.Files.FileExists(dist.Path("license.txt")))
            dist.Out.Add(dist.Options.Folder, 0, Severity::Note,
                         "no license.rtf or license.txt: Setup asks the customer to agree to no licence");
        CheckLicence(dist);
    }
}

void CheckAgainstPrevious(Distribution& dist) {
    std::string bytes;
    // The path is used as given, not joined to dist.Folder.
    if (dist.Files.ReadFile(dist.Options.PreviousConfig, bytes) != platform::kErrorSuccess) {
        dist.Out.Add(dist.Options.PreviousConfig, 0, Severity::Error, "the previous Setup.ini cannot be read");
        return;
    }
    // Both files are searched by the same StringList lookup, so a difference comes from their
    // contents and not from the way they are read.
    StringList previous;
    previous.SetText(bytes);
    // The install log, the remembered choices and the Programs and Features entry
    // are found by these names: a new name finds none of the old installation.
    for (const char* key : {"Component", "Language", "RegistrySection"}) {
        const std::string before = previous.Value(key);
        const std::string now = dist.Config.Value(key);
        // The comparison is exact, so a change of letter case alone is reported too.
        if (before == now) continue;
        // GlobalKeyLine gives 0 when the key is gone from the new file, which places the finding
        // on Setup.ini as a whole.
        dist.Out.Add(dist.Options.ConfigName, GlobalKeyLine(dist.Config, key), Severity::Warning,
                     std::string(key) + " was " + Quoted(before) + " in the previous release and is now " +
                         Quoted(now) +
                         ": the new Setup does not find the previous installation's log or its "
                         "Programs and Features entry, so the old files and registrations stay behind");
    }
}

}  // namespace orvik::checker
