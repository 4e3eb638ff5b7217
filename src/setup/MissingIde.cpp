/*
 * Decides whether an IDE can take an installation and words the message for when it cannot. The
 * text goes from what the configuration says, through how Setup decoded it and where it looked, to
 * the IDEs that were found, so that a user can compare them and correct the configuration.
 */
#include "setup/MissingIde.h"

#include "ide/LibraryInstall.h"

namespace orvik {

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// What the decoded version means, in the names users know.
std::string DecodedAs(const TComponentInstall& ide) {
    if (ide.Version == 0) return "no IDE version at all";
    if (ide.IsBDS) {
        const IdeRelease* release = FindBdsRelease(ide.Version);
        // A number the catalogue does not know is still shown, with a remark, since a mistyped
        // version is just what the user has to spot.
        return "BDS version " + ide.VersionKey +
               (release ? " (" + DisplayName(*release) + ")" : std::string(" (no such IDE was released)"));
    }
    const IdeLine line = ide.IsDelphi ? IdeLine::Delphi : IdeLine::CppBuilder;
    const IdeRelease* release = ide.LanguageName.empty() ? nullptr : FindClassicRelease(line, ide.Version);
    return release ? std::string(release->Name) : ide.LanguageName + " version " + ide.VersionKey;
}

}  // namespace

bool IdeMissing(const TComponentInstall& ide, bool rootFolderExists) { return !ide.IsInstalled || !rootFolderExists; }

std::string MissingIdeMessage(const std::string& language, const std::string& languageVersion,
                              const TComponentInstall& ide, const std::vector<InstalledIde>& installed) {
    std::string text = "Setup cannot find " + (language.empty() ? std::string("the IDE it is made for") : language) +
                       " on this computer. Nothing has been installed.\r\n\r\n";
    text += "Setup.ini names \"Language\" = " + Quoted(language);
    text += languageVersion.empty() ? std::string(" without \"LanguageVersion\"")
                                    : " and \"LanguageVersion\" = " + Quoted(languageVersion);
    text +=
        "; Setup reads this as " + DecodedAs(ide) + " and looked for it under HKEY_LOCAL_MACHINE\\" + ide.RegKey + ".";
    // The folder is called absent without a look at the disk, so this text is right only for an
    // IDE that IdeMissing has just answered true for.
    if (!ide.RootDir.empty()) text += " Its root folder " + Quoted(ide.RootDir) + " does not exist.";
    text += "\r\n\r\n";
    if (installed.empty()) {
        text += "No Delphi, C++Builder or RAD Studio is installed on this computer.";
    } else {
        text += "Installed on this computer:";
        for (const InstalledIde& found : installed) {
            text += "\r\n  " + found.Name + " in " + found.RootDir;
            // Release may be null, so that is tested first; only BDS entries get the value to
            // write into Setup.ini.
            if (found.Release != nullptr && found.Release->Line == IdeLine::Bds)
                text += " (\"LanguageVersion\" = " + std::string(found.Release->LanguageVersion) + ")";
        }
    }
    text +=
        "\r\n\r\n\"LanguageVersion\" names a BDS version exactly: 15 for XE7, 23 for 12 Athens, 37 for 13 Florence.";
    return text;
}

}  // namespace orvik
