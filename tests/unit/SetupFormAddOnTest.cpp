// The install run's last step: the add-on offer, and what the program does with
// its outcome (exit code, closing text, ending at PLUGIN's Cancel).
#include <gtest/gtest.h>

#include <ostream>

#include <deque>

#include "setup/SetupForm.h"
#include "SetupFormWorld.h"

namespace orvik {
namespace {

using namespace formtest;

const char* const kScriptStart =
    "PLUGIN=Tessel 1.0\r\nONSUCCESS=Tessel was installed.\r\nONERROR=Tessel could not be installed.\r\n";

struct OfferCase {
    const char* name;
    bool shipped;                       // tessel\tessel.dll beside the program
    std::string copyLine;               // the script's COPYFILE line
    std::deque<MessageAnswer> answers;  // the offer, then PLUGIN's box
    TExitCode exitCode;
    bool ended;               // the program ends at once
    bool copied;              // the add-on's DLL landed in Program Files
    const char* closingText;  // the add-on's paragraph on the finish page, or nullptr for none
};

// Shown by name in test listings.
void PrintTo(const OfferCase& c, std::ostream* out) { *out << c.name; }

class SetupFormAddOnOffer : public ::testing::TestWithParam<OfferCase> {};

TEST_P(SetupFormAddOnOffer, OutcomeReachesTheProgram) {
    const OfferCase& c = GetParam();
    SetupFormWorld world;
    auto& files = world.fake.Files();
    if (c.shipped) files.AddFile("C:\\Dist\\tessel\\tessel.dll", "dll");
    files.AddFile("C:\\Dist\\tessel\\Setup.dat", kScriptStart + c.copyLine + "\r\n# the last line is never run\r\n");
    TSetupForm& form = world.Form();
    world.fake.Ui().messages.clear();
    world.fake.Ui().answers = c.answers;

    form.OKBtnClick();

    EXPECT_EQ(form.Page, TSetupPage::Finish);
    EXPECT_EQ(form.ExitCode, c.exitCode);
    EXPECT_EQ(form.Terminated, c.ended);
    EXPECT_EQ(files.Exists("C:\\Program Files\\Marrowind\\Tessel\\tessel.dll"), c.copied);
    const auto& messages = world.fake.Ui().messages;
    if (c.shipped) {
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0].text, "Do you want to install a new version of the Tessel?");
    } else {
        EXPECT_TRUE(messages.empty()) << "nothing shipped: no offer";
    }
    // The library's own paragraphs come first in any case.
    EXPECT_NE(form.FinishText.find("Installing Orvik for Delphi XE7"), std::string::npos);
    if (c.closingText) {
        EXPECT_NE(form.FinishText.find(c.closingText), std::string::npos) << form.FinishText;
    } else {
        EXPECT_EQ(form.FinishText.find("Tessel"), std::string::npos) << form.FinishText;
    }
}

const OfferCase kOfferCases[] = {
    {"NothingShipped", false, "COPYFILE=tessel.dll", {}, TExitCode::Success, false, false, nullptr},
    {"Declined", true, "COPYFILE=tessel.dll", {MessageAnswer::No}, TExitCode::Success, false, false, nullptr},
    {"Installed",
     true,
     "COPYFILE=tessel.dll",
     {MessageAnswer::Yes, MessageAnswer::Ok},
     TExitCode::Success,
     false,
     true,
     "Tessel was installed."},
    {"FailedCopyGivesItsOwnExitCode",
     true,
     "COPYFILE=missing.dll",
     {MessageAnswer::Yes, MessageAnswer::Ok},
     TExitCode::AddOnFailed,
     false,
     false,
     "Tessel could not be installed."},
    {"CancelAtPluginEndsTheProgram",
     true,
     "COPYFILE=tessel.dll",
     {MessageAnswer::Yes, MessageAnswer::Cancel},
     TExitCode::Success,
     true,
     false,
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, SetupFormAddOnOffer, ::testing::ValuesIn(kOfferCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace orvik
