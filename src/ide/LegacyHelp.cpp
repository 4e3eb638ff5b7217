#include "ide/LegacyHelp.h"

#include "common/Text.h"
#include "ide/LibraryInstall.h"
#include "platform/Registry.h"

namespace orvik {

// Only looked for, never written: a file without this heading gets the plain line forms instead.
// AddHelpContentsLines compares in upper case on both sides, so the spelling in the file may
// differ in case.
const char kThirdPartyHeading[] = "THIRD-PARTY HELP";

namespace {

void AddUniquePath(std::vector<std::string>& paths, const std::string& path) {
    for (const std::string& known : paths)
        if (SameTextAscii(known, path)) return;
    paths.push_back(path);
}

bool IsBlankLine(const std::string& line) { return Trim(line).empty(); }

// Empties a list that holds nothing but blank lines. The count is tested first, so no line is
// asked for at index -1.
void DropTrailingBlankLines(TextFileLines& lines) {
    while (lines.Count() > 0 && IsBlankLine(lines.Get(lines.Count() - 1))) lines.Delete(lines.Count() - 1);
}

// Ignoring case makes the plain and the heading form equal: ":LINK x.hlp" is found when the file
// holds ":Link x.hlp", so falling back from one form to the other adds no second entry.
bool HasLine(const TextFileLines& lines, const std::string& line) {
    const std::string wanted = Trim(line);
    for (const std::string& existing : lines.Lines())
        if (SameTextAscii(Trim(existing), wanted)) return true;
    return false;
}

// Loads, edits and saves when the edit changed something. False when the file
// cannot be read or the save failed; otherwise what the edit says.
template <class Edit>
bool EditFile(platform::FileSystem& files, const std::string& fileName, bool& changed, Edit edit) {
    // Set before the first return, so the caller also sees false when the file was not read.
    changed = false;
    TextFileLines lines;
    if (fileName.empty() || !LoadTextFile(files, fileName, lines)) return false;
    changed = edit(lines);
    // An edit that reports no change is a success without a save. After a failed save changed is
    // still true, so a caller that needs to know what is on disk must look at both values.
    return !changed || SaveTextFile(files, fileName, lines);
}

}  // namespace

// Each early return leaves Used false and the names empty, which RegisterLegacyHelp takes as
// nothing to do. The names are only composed here; whether the files exist shows when they are
// loaded.
LegacyHelpFiles LegacyHelpFilesFor(bool isBDS, bool isDelphi, int version, const std::string& rootDir) {
    LegacyHelpFiles help;
    if (isBDS || rootDir.empty()) return help;
    const std::string folder = AddBackslash(rootDir) + "Help\\";
    const std::string n = std::to_string(version);
    std::string base;
    if (isDelphi) {
        if (version <= 1) return help;
        // Delphi 5 gives Help\Delphi5.ohl and Help\Delphi5vcl.gid, Delphi 7 gives Help\d7.ohl and
        // Help\d7vcl.gid.
        base = folder + (version >= 7 ? "d" : "Delphi") + n;
        if (version <= 4) {
            help.LinkFile = base + ".cfg";
            help.IndexFile = base + ".cnt";
            help.IndexDecides = true;
        } else {
            help.LinkFile = base + ".ohl";
            help.IndexFile = base + ".ohi";
            help.Headings = true;
        }
        help.CacheFiles = {base + ".gid", base + "vcl.gid"};
    } else {
        if (version <= 0 || version == 2) return help;
        if (version == 1) {
            base = folder + "bcb";
            help.LinkFile = base + "help.cfg";
            help.IndexFile = base + ".cnt";
            // The cache name carries the version number although the text files do not: version 1
            // edits bcbhelp.cfg and bcb.cnt but clears bcb1.gid. Version 3 below follows the same
            // pattern with bcb3.gid.
            help.CacheFiles = {folder + "bcb" + n + ".gid"};
        } else if (version == 3) {
            base = folder + "bcb";
            help.LinkFile = base + ".ohl";
            help.IndexFile = base + ".ohi";
            help.CacheFiles = {folder + "bcb" + n + ".gid"};
        } else {
            base = folder + "bcb" + n;
            help.LinkFile = base + ".ohl";
            help.IndexFile = base + ".ohi";
            // Version 4 already has numbered file names but no headings, so bcb4.ohl gets the
            // plain link line at once.
            help.Headings = version >= 5;
            help.CacheFiles = {base + ".gid"};
        }
    }
    help.Used = true;
    return help;
}

std::vector<std::string> OpenHelpFilesOf(const TComponentInstall& ide) {
    std::vector<std::string> files;
    if (ide.RootDir.empty()) return files;
    const LegacyHelpFiles registered = LegacyHelpFilesFor(ide.IsBDS, ide.IsDelphi, ide.Version, ide.RootDir);
    if (registered.Used) {
        AddUniquePath(files, registered.LinkFile);
        AddUniquePath(files, registered.IndexFile);
    }
    const std::string stem = AddBackslash(ide.RootDir) + "Help\\" + ide.HelpDirName();
    for (const char* extension : {".cfg", ".cnt", ".ohi", ".ohl"}) AddUniquePath(files, stem + extension);
    return files;
}

std::string HelpLinkLine(const std::string& helpFile) { return ":LINK " + helpFile; }
std::string HelpIndexLine(const std::string& helpFile, const std::string& helpTitle) {
    return ":INDEX " + helpTitle + "=" + helpFile;
}
std::string HeadingLinkLine(const std::string& helpFile) { return ":Link " + helpFile; }
std::string HeadingIndexLine(const std::string& helpFile, const std::string& helpTitle) {
    return ":Index " + helpTitle + "=" + helpFile;
}

bool AddHelpLinkLines(TextFileLines& lines, const std::string& helpFile) {
    const std::string line = HelpLinkLine(helpFile);
    if (HasLine(lines, line)) return false;
    DropTrailingBlankLines(lines);
    lines.Add(line);
    lines.Add("");
    return true;
}

bool AddHelpIndexLines(TextFileLines& lines, const std::string& helpFile, const std::string& helpTitle) {
    // The "=" ties the match to the start of the file name. An entry for the same file under
    // another title therefore counts as present, while "=my.hlp" is not found in "=C:\my.hlp".
    const std::string entry = UpperAscii("=" + helpFile);
    int lastIndexLine = -1;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string upper = UpperAscii(Trim(lines.Get(i)));
        if (!StartsWithText(upper, ":INDEX ")) continue;
        lastIndexLine = i;
        if (upper.find(entry) != std::string::npos) return false;
    }
    // With index lines at 0 and 2 the new one goes in at 3, which keeps the group together. With
    // none it goes behind the last line, and blank lines that ended the file until then stay above
    // it.
    const int at = lastIndexLine >= 0 ? lastIndexLine + 1 : lines.Count();
    lines.Insert(at, HelpIndexLine(helpFile, helpTitle));
    DropTrailingBlankLines(lines);
    lines.Add("");
    return true;
}

int AddHelpContentsLines(TextFileLines& lines, const std::string& heading, const std::string& line) {
    if (HasLine(lines, line)) return 0;
    const std::string wanted = UpperAscii(heading);
    int inserted = 0;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string text = Trim(lines.Get(i));
        // The search starts at index 1, past the semicolon, and allows other text around the
        // heading, so "; --- Third-Party Help ---" matches.
        if (text.empty() || text[0] != ';' || UpperAscii(text).find(wanted, 1) == std::string::npos) continue;
        lines.Insert(i + 1, line);
        ++i;  // the new line is no heading; go on after it
        ++inserted;
    }
    return inserted;
}

bool AddHelpLinkFile(platform::FileSystem& files, const std::string& fileName, const std::string& helpFile) {
    bool changed = false;
    return EditFile(files, fileName, changed, [&](TextFileLines& lines) { return AddHelpLinkLines(lines, helpFile); });
}

bool AddHelpIndexFile(platform::FileSystem& files, const std::string& fileName, const std::string& helpFile,
                      const std::string& helpTitle) {
    bool changed = false;
    return EditFile(files, fileName, changed,
                    [&](TextFileLines& lines) { return AddHelpIndexLines(lines, helpFile, helpTitle); });
}

bool AddHelpContentsFile(platform::FileSystem& files, const std::string& fileName, const std::string& heading,
                         const std::string& line) {
    bool changed = false;
    const bool ok = EditFile(files, fileName, changed,
                             [&](TextFileLines& lines) { return AddHelpContentsLines(lines, heading, line) > 0; });
    // Unlike the link and index wrappers, this one gives false for an unchanged file. That tells
    // the caller that no heading took the line, so it can fall back to the plain form.
    return ok && changed;
}

bool RegisterLegacyHelp(platform::FileSystem& files, const LegacyHelpFiles& help, const std::string& helpFile,
                        const std::string& helpTitle) {
    if (!help.Used || helpFile.empty()) return false;
    bool result = false;
    if (help.IndexDecides) {
        // The result is dropped on purpose of the flag: with a missing .cfg file the registration
        // can still succeed through the .cnt file.
        AddHelpLinkFile(files, help.LinkFile, helpFile);
        result = AddHelpIndexFile(files, help.IndexFile, helpFile, helpTitle);
    } else if (!help.Headings) {
        // Here the link file decides. The index edit runs even when the link edit failed, and its
        // own failure is not reported.
        result = AddHelpLinkFile(files, help.LinkFile, helpFile);
        AddHelpIndexFile(files, help.IndexFile, helpFile, helpTitle);
    } else {
        // The fallback runs for a file without the heading, for a line that was there already and
        // for a failed save. In the second case the plain edit finds the entry and adds nothing.
        if (!AddHelpContentsFile(files, help.IndexFile, kThirdPartyHeading, HeadingIndexLine(helpFile, helpTitle)))
            AddHelpIndexFile(files, help.IndexFile, helpFile, helpTitle);
        result = AddHelpContentsFile(files, help.LinkFile, kThirdPartyHeading, HeadingLinkLine(helpFile));
        // The plain edit also turns "already present", which the heading edit reports as false,
        // into true.
        if (!result) result = AddHelpLinkFile(files, help.LinkFile, helpFile);
    }
    // The caches stay when the deciding edit failed, although the other file may have been changed
    // by then.
    if (!result) return false;
    // The IDE rebuilds its help caches from the edited files.
    for (const std::string& cache : help.CacheFiles) {
        if (!files.FileExists(cache)) continue;
        // Windows refuses to delete a read-only file, so the attributes are reset first.
        files.SetAttributes(cache, platform::kAttrNormal);
        // A failed deletion makes the result false, but the loop goes on to the next cache and the
        // entries already written stay in the text files.
        if (files.DeleteFile(cache) != platform::kErrorSuccess) result = false;
    }
    return result;
}

// ---- TComponentInstall: the OpenHelp files of this IDE

bool TComponentInstall::RegisterHelp(platform::Platform& Platform, const std::string& HelpFile,
                                     const std::string& HelpTitle) const {
    // The file names are worked out on each call from the fields the constructor set. For a BDS
    // IDE or an empty RootDir the record is unused and the answer is false.
    return RegisterLegacyHelp(Platform.files, LegacyHelpFilesFor(IsBDS, IsDelphi, Version, RootDir), HelpFile,
                              HelpTitle);
}

bool TComponentInstall::AddHelpLink(platform::Platform& Platform, const std::string& FileName,
                                    const std::string& HelpFile) const {
    // For a BDS IDE this reports success without touching a file, whereas RegisterHelp gives false
    // there.
    if (IsBDS) return true;
    return AddHelpLinkFile(Platform.files, FileName, HelpFile);
}

bool TComponentInstall::AddHelpIndex(platform::Platform& Platform, const std::string& FileName,
                                     const std::string& HelpFile, const std::string& HelpTitle) const {
    if (IsBDS) return true;
    return AddHelpIndexFile(Platform.files, FileName, HelpFile, HelpTitle);
}

bool TComponentInstall::AddHelpContents(platform::Platform& Platform, const std::string& FileName,
                                        const std::string& Heading, const std::string& Line) const {
    return AddHelpContentsFile(Platform.files, FileName, Heading, Line);
}

}  // namespace orvik
