// The real Setup.exe under Wine: two installations of the program into the
// same folders, from two RegistrySections (the vendor's "Orvik" and "Orvik
// Pro"), or for the Delphi and the C++Builder personality of the one RAD
// Studio, each with its own Setup.ini, log and Programs and Features entry.
// Whichever is removed first leaves the other's files, Known Packages value,
// palette entries, path entries and EnvOptions.proj entries as if the other
// had been installed alone (a personality's own library paths go) and says so
// in its run log; the second removal gives the IDE back as it was before the
// first installation.
#include "platform/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/win32/Win32Platform.h"
#include "settings/EasyRegistry.h"
#include "win/BdsWorld.h"
#include "win/SetupFixture.h"

namespace orvik::wintest {
namespace {

namespace pw = platform::win32;

struct Installation {
    const char* registrySection;
    const char* component;
    const char* language;
    // <RegistrySection>\<LanguageName><Language>, below the vendor's key.
    std::string Section() const {
        const std::string text = language;
        return std::string(registrySection) + "\\" + text.substr(0, text.find(' ')) + text;
    }
    std::string Name() const { return std::string(component) + " for " + language; }
    std::string Entry() const { return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Name(); }
};
const Installation kFirst{"Orvik\\Install", "Orvik", "Delphi XE7"};
// Two pairs: another RegistrySection of the vendor, and the C++Builder personality of the same RAD Studio.
const std::array<std::array<Installation, 2>, 2> kPairs{{
    {{kFirst, {"OrvikPro", "Orvik Pro", "Delphi XE7"}}},
    {{kFirst, {"Orvik\\Install", "Orvik", "C++Builder XE7"}}},
}};

class SharedInstallationsSetup : public SeededIdeFixture {
protected:
    void SetUp() override {
        SeededIdeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ini_ = ReadText(dist_ + "\\Setup.ini");
        ClearSecond();
    }
    void TearDown() override {
        if (!dist_.empty()) ClearSecond();
        SeededIdeFixture::TearDown();
    }

    // Installation I's Setup.ini in the distribution, with the remembered
    // choices an unattended run takes (the same folders for both).
    void Use(const Installation& installation) const {
        std::string ini = WithIniValue(ini_, "RegistrySection", installation.registrySection);
        ini = WithIniValue(ini, "Component", installation.component);
        ini = WithIniValue(ini, "Language", installation.language);
        ASSERT_TRUE(WriteBytes(dist_ + "\\Setup.ini", ini));
        pw::Win32Platform real;
        TRegistry settings(real.Get());
        settings.SetCompanyName("Marrowind");
        settings.SetProductName(installation.registrySection);
        const std::string section = installation.Section();
        settings.SetSection(section.substr(section.rfind('\\') + 1));
        const char* names[7] = {"Package", "Unit", "Header", "Source", "Demo", "Help", "Doc"};
        for (int group = 0; group < 7; ++group) {
            settings.WriteBool(std::string("Setup") + names[group], group != 4);
            settings.WriteString(std::string("Setup") + names[group] + "Path", TargetOf(group));
        }
    }
    long RunAs(const Installation& installation, const std::string& arguments) const {
        Use(installation);
        return Run(arguments);
    }

    // The IDE's keys, EnvOptions.proj and files, without the first
    // installation's own keys and Programs and Features entry.
    IdeState IdeOnly() const {
        IdeState state = Capture();
        const std::string choices = std::string("HKCU\\") + kChoicesKey;
        const std::string entry = std::string("HKLM\\") + kUninstallKey;
        state.registry.erase(std::remove_if(state.registry.begin(), state.registry.end(),
                                            [&](const std::string& line) {
                                                return line.rfind(choices, 0) == 0 || line.rfind(entry, 0) == 0;
                                            }),
                             state.registry.end());
        return state;
    }

    static void ClearSecond() {
        for (const auto& pair : kPairs) {
            DeleteTree(HKEY_CURRENT_USER, "Software\\Marrowind\\" + pair[1].Section());
            DeleteTree(HKEY_LOCAL_MACHINE, pair[1].Entry());
        }
        DeleteTree(HKEY_CURRENT_USER, "Software\\Marrowind\\OrvikPro");
    }

    std::string ini_;
};

// The lines of one list the other does not hold, each marked with its side.
std::vector<std::string> Differences(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    std::vector<std::string> lines;
    for (const std::string& line : expected)
        if (std::find(actual.begin(), actual.end(), line) == actual.end()) lines.push_back("gone: " + line);
    for (const std::string& line : actual)
        if (std::find(expected.begin(), expected.end(), line) == expected.end()) lines.push_back("new: " + line);
    return lines;
}

void ExpectSame(const IdeState& expected, const IdeState& actual) {
    EXPECT_EQ(Differences(expected.registry, actual.registry), std::vector<std::string>());
    EXPECT_EQ(actual.envOptions, expected.envOptions);
    EXPECT_EQ(Differences(expected.files, actual.files), std::vector<std::string>());
}

TEST_F(SharedInstallationsSetup, EachRemovalKeepsWhatTheOtherStillNeedsTheLastTakesIt) {
    for (const auto& pair : kPairs) {
        for (const size_t first : {size_t{0}, size_t{1}}) {
            SCOPED_TRACE(pair[first].Name() + " removed first, beside " + pair[1 - first].Name());
            const Installation& other = pair[1 - first];
            const IdeState before = Capture();
            // The other installed alone: what the first removal must leave.
            ASSERT_EQ(RunAs(other, "/SILENT"), kFixtureInstallExitCode);
            const IdeState alone = IdeOnly();
            ASSERT_EQ(RunAs(other, "/REMOVE /SILENT"), 0);
            ASSERT_EQ(RunAs(pair[0], "/SILENT"), kFixtureInstallExitCode);
            ASSERT_EQ(RunAs(pair[1], "/SILENT"), kFixtureInstallExitCode);
            ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, pair[0].Entry()));
            ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, pair[1].Entry()));

            const std::string log = scratch_.Path() + "\\remove.log";
            EXPECT_EQ(RunAs(pair[first], "/REMOVE /SILENT /LOG=\"" + log + "\""), 0) << ReadText(log);

            {
                SCOPED_TRACE("the other installation as if installed alone");
                ExpectSame(alone, IdeOnly());
            }
            EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, other.Entry()));
            EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, pair[first].Entry()));
            const std::string text = ReadText(log);
            EXPECT_NE(text.find("kept: also installed by " + other.Name() + ": "), std::string::npos) << text;

            EXPECT_EQ(RunAs(other, "/REMOVE /SILENT /LOG=\"" + log + "\""), 0) << ReadText(log);

            ExpectIdeAsBefore(before, Capture(), "both removed", TargetOf(1));
            EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, other.Entry()));
            ClearSecond();
        }
    }
}

}  // namespace
}  // namespace orvik::wintest
