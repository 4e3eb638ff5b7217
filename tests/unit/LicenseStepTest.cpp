// The end of the start-up: the licence step (which file is shown, what
// accepting, declining and an unreadable file do, when it is not shown) and
// the side image's fit after it.
#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <stdexcept>

#include "setup/SetupForm.h"
#include "SetupFormWorld.h"

namespace orvik {
namespace {

using namespace formtest;

struct LicenceCase {
    const char* name;
    bool rtf;                            // license.rtf beside the program
    bool txt;                            // license.txt beside the program
    bool unreadable;                     // reading the licence file fails
    bool agree;                          // the dialog's answer
    std::vector<std::string> arguments;  // the command line
    const char* shownPath;               // the file the dialog gets, or nullptr for no dialog
    std::optional<TExitCode> endsWith;   // the program ends with this code, or goes on
};

// Shown by name in test listings.
void PrintTo(const LicenceCase& c, std::ostream* out) { *out << c.name; }

class LicenseStep : public ::testing::TestWithParam<LicenceCase> {};

TEST_P(LicenseStep, ShowsTheRightFileAndEndsOnlyWhenItMust) {
    const LicenceCase& c = GetParam();
    SetupFormWorld world;
    auto& files = world.fake.Files();
    if (c.rtf) files.AddFile("C:\\Dist\\license.rtf", "{\\rtf1 Orvik licence}");
    if (c.txt) files.AddFile("C:\\Dist\\license.txt", "Orvik licence, plain");
    if (c.unreadable) {
        world.fake.Faults().FailWhen([](const std::string& op, const std::string& subject) {
            return op == "ReadFile" && subject.find("license.") != std::string::npos;
        });
    }
    world.fake.Shell().arguments = c.arguments;
    world.fake.Ui().answers.push_back(MessageAnswer::No);  // the remove question, where asked

    std::vector<std::pair<std::string, std::string>> shown;
    SetupFormHooks hooks;
    hooks.ShowLicenseDialog = [&](const std::string& path, const std::string& bytes) {
        shown.emplace_back(path, bytes);
        return c.agree;
    };
    TSetupForm form(world.fake.Platform(), world.state, hooks);
    form.FormCreate();

    if (c.shownPath) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, c.shownPath);
        EXPECT_EQ(shown[0].second, files.Content(c.shownPath).value_or("?")) << "the dialog gets the file's bytes";
    } else {
        EXPECT_TRUE(shown.empty());
    }
    if (c.endsWith) {
        EXPECT_TRUE(form.Terminated);
        EXPECT_EQ(form.ExitCode, *c.endsWith);
    } else {
        EXPECT_FALSE(form.Terminated);
    }
    if (c.unreadable && c.shownPath == nullptr && c.arguments.empty()) {
        ASSERT_EQ(world.fake.Ui().messages.size(), 1u);
        const auto& message = world.fake.Ui().messages[0];
        EXPECT_EQ(message.caption, "Setup");
        EXPECT_NE(message.text.find(c.rtf ? "C:\\Dist\\license.rtf" : "C:\\Dist\\license.txt"), std::string::npos)
            << "the message names the file";
    }
}

const LicenceCase kLicenceCases[] = {
    {"NoLicenceFileNoStep", false, false, false, true, {}, nullptr, std::nullopt},
    {"RichTextFirst", true, true, false, true, {}, "C:\\Dist\\license.rtf", std::nullopt},
    {"PlainTextWhenNoRichText", false, true, false, true, {}, "C:\\Dist\\license.txt", std::nullopt},
    {"DeclinedEndsAsCancelled", true, false, false, false, {}, "C:\\Dist\\license.rtf", TExitCode::Cancelled},
    {"UnreadableIsReportedAndEnds", true, false, true, true, {}, nullptr, TExitCode::LicenseNotReadable},
    {"UnreadableTextToo", false, true, true, true, {}, nullptr, TExitCode::LicenseNotReadable},
    {"RemoveModeNeverShowsIt", true, true, false, false, {"/REMOVE"}, nullptr, TExitCode::Cancelled},
    {"SilentRunNeverShowsIt", true, true, false, false, {"/SILENT"}, nullptr, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, LicenseStep, ::testing::ValuesIn(kLicenceCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(LicenseStepDeclined, NothingIsInstalledAfterwards) {
    SetupFormWorld world;
    world.fake.Files().AddFile("C:\\Dist\\license.txt", "terms");
    const std::string before = world.fake.Registry().Export(platform::RootKey::CurrentUser, "") +
                               world.fake.Registry().Export(platform::RootKey::LocalMachine, "") +
                               world.fake.Files().Export();
    SetupFormHooks hooks;
    hooks.ShowLicenseDialog = [](const std::string&, const std::string&) { return false; };
    TSetupForm form(world.fake.Platform(), world.state, hooks);
    form.FormCreate();
    ASSERT_TRUE(form.Terminated);
    form.OKBtnClick();  // a click that still arrives while the window goes away
    EXPECT_EQ(world.fake.Registry().Export(platform::RootKey::CurrentUser, "") +
                  world.fake.Registry().Export(platform::RootKey::LocalMachine, "") + world.fake.Files().Export(),
              before);
}

// The side image is fitted last, after the licence, and a failing fit is
// decoration lost, not a start-up that fails.
TEST(StartUpEnd, SideImageIsFittedLastInsideAGuard) {
    SetupFormWorld world;
    world.fake.Files().AddFile("C:\\Dist\\license.txt", "terms");
    std::vector<std::string> order;
    SetupFormHooks hooks;
    hooks.ShowLicenseDialog = [&](const std::string&, const std::string&) {
        order.push_back("licence");
        return true;
    };
    hooks.FitSideImage = [&] {
        order.push_back("fit");
        throw std::runtime_error("Source bitmap too small");
    };
    TSetupForm form(world.fake.Platform(), world.state, hooks);
    EXPECT_NO_THROW(form.FormCreate());
    EXPECT_EQ(order, (std::vector<std::string>{"licence", "fit"}));
    EXPECT_FALSE(form.Terminated);
    EXPECT_EQ(form.StatusText, "Delphi XE7");
}

}  // namespace
}  // namespace orvik
