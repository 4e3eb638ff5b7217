/*
 * Finds a licence file in the program's folder, reads it and turns the dialog's answer into an
 * outcome; ShowLicense only joins the search to ShowLicenseFile, which does the rest.
 */
#include "setup/LicenseUnit.h"

#include "common/Text.h"

namespace orvik {

std::string FindLicenseFile(platform::Platform& platform) {
    const std::string folder = ExtractFilePath(platform.shell.ProgramPath());
    for (const char* name : {"license.rtf", "license.txt"}) {
        std::string path = folder + name;
        if (platform.files.FileExists(path)) return path;
    }
    return {};
}

LicenseOutcome ShowLicense(platform::Platform& platform, const LicenseDialog& dialog) {
    return ShowLicenseFile(platform, FindLicenseFile(platform), dialog);
}

LicenseOutcome ShowLicenseFile(platform::Platform& platform, const std::string& path, const LicenseDialog& dialog) {
    if (path.empty()) return LicenseOutcome::NoLicence;
    std::string bytes;
    // The read comes before the test for a dialog, so an unreadable file ends as Unreadable even
    // for a caller that has no dialog, and the dialog is given only bytes that were read without
    // an error.
    if (const long error = platform.files.ReadFile(path, bytes); error != 0) {
        platform.ui.ShowMessage("The licence agreement could not be read:\r\n" + path + "\r\n" +
                                    platform.shell.ErrorText(error) + "\r\n\r\nSetup will end now.",
                                "Setup", platform::MessageIcon::Error, platform::MessageButtons::Ok);
        return LicenseOutcome::Unreadable;
    }
    if (!dialog) return LicenseOutcome::Accepted;
    return dialog(path, bytes) ? LicenseOutcome::Accepted : LicenseOutcome::Declined;
}

}  // namespace orvik
