// The real Setup.exe under Wine: two installations of the program into the
// same folders, from two RegistrySections (the vendor's "Orvik" and "Orvik
// Pro", each with its own Setup.ini, log and Programs and Features entry).
// Whichever is removed first leaves the other's files, Known Packages value,
// palette entries, path entries and EnvOptions.proj entries as they were and
// says so in its run log; the second removal gives the IDE back as it was
// before the first installation.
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
    std::string Choices() const {
        return std::string("Software\\Marrowind\\") + registrySection + "\\DelphiDelphi XE7";
    }
    std::string Name() const { return std::string(component) + " for Delphi XE7"; }
    std::string Entry() const { return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Name(); }
};
const std::array<Installation, 2> kInstallations{{{"Orvik\\Install", "Orvik"}, {"OrvikPro", "Orvik Pro"}}};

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
    void Use(size_t i) const {
        const Installation& installation = kInstallations[i];
        std::string ini = WithIniValue(ini_, "RegistrySection", installation.registrySection);
        ini = WithIniValue(ini, "Component", installation.component);
        ASSERT_TRUE(WriteBytes(dist_ + "\\Setup.ini", ini));
        pw::Win32Platform real;
        TRegistry settings(real.Get());
        settings.SetCompanyName("Marrowind");
        settings.SetProductName(installation.registrySection);
        settings.SetSection("DelphiDelphi XE7");
        const char* names[7] = {"Package", "Unit", "Header", "Source", "Demo", "Help", "Doc"};
        for (int group = 0; group < 7; ++group) {
            settings.WriteBool(std::string("Setup") + names[group], group != 4);
            settings.WriteString(std::string("Setup") + names[group] + "Path", TargetOf(group));
        }
    }
    long RunAs(size_t i, const std::string& arguments) const {
        Use(i);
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
        DeleteTree(HKEY_CURRENT_USER, "Software\\Marrowind\\OrvikPro");
        DeleteTree(HKEY_LOCAL_MACHINE, kInstallations[1].Entry());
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
    for (const size_t first : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(std::string(kInstallations[first].component) + " removed first");
        const size_t other = 1 - first;
        const IdeState before = Capture();
        ASSERT_EQ(RunAs(0, "/SILENT"), kFixtureInstallExitCode);
        ASSERT_EQ(RunAs(1, "/SILENT"), kFixtureInstallExitCode);
        const IdeState both = IdeOnly();
        ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kInstallations[0].Entry()));
        ASSERT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kInstallations[1].Entry()));

        const std::string log = scratch_.Path() + "\\remove.log";
        EXPECT_EQ(RunAs(first, "/REMOVE /SILENT /LOG=\"" + log + "\""), 0) << ReadText(log);

        {
            SCOPED_TRACE("the other installation as it was");
            ExpectSame(both, IdeOnly());
        }
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kInstallations[other].Entry()));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kInstallations[first].Entry()));
        const std::string text = ReadText(log);
        EXPECT_NE(text.find("kept: also installed by " + kInstallations[other].Name() + ": "), std::string::npos)
            << text;

        EXPECT_EQ(RunAs(other, "/REMOVE /SILENT /LOG=\"" + log + "\""), 0) << ReadText(log);

        ExpectIdeAsBefore(before, Capture(), "both removed", TargetOf(1));
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kInstallations[other].Entry()));
        ClearSecond();
    }
}

}  // namespace
}  // namespace orvik::wintest
