// The progress meter: counts against totals, the pace at which observers are
// told (by the platform's clock, never by real time), and the texts shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "steps/Progress.h"
#include "support/FakePlatform.h"

namespace orvik {
namespace {

TEST(ProgressMeter, GroupedNumbersSeparateThousands) {
    const std::vector<std::pair<std::uint64_t, const char*>> cases = {
        {0, "0"},          {999, "999"},           {1000, "1,000"},
        {12345, "12,345"}, {1000000, "1,000,000"}, {1536000000, "1,536,000,000"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(GroupedNumber(value), text) << value;
}

TEST(ProgressMeter, ObserversAreToldNoMoreOftenThanTheyAsk) {
    testing::FakePlatform fake;
    ProgressMeter meter(fake.Platform().shell);
    std::vector<std::uint64_t> shown;   // clock readings when the fast observer was told
    std::vector<std::uint64_t> logged;  // the same for the slow one
    meter.Watch(100, true, [&](const ProgressMeter&) { shown.push_back(fake.Clock().now); });
    meter.Watch(3000, false, [&](const ProgressMeter&) { logged.push_back(fake.Clock().now); });

    meter.Start("Copying files...", {1000, 0});
    for (int file = 0; file < 1000; ++file) {
        fake.Clock().now += 7;  // a file every 7 ms: 7 s in all
        meter.FileDone(0);
    }
    meter.Finish();

    // Start, every 100 ms (on the first file at or after it), and the end.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), 0u);
    for (size_t i = 2; i + 1 < shown.size(); ++i) EXPECT_GE(shown[i] - shown[i - 1], 100u) << i;
    EXPECT_LE(shown.size(), 2u + 7000u / 100u);
    EXPECT_GE(shown.size(), 7000u / 105u);  // no stretch of silence beyond the pace
    // The log: twice in 7 s, never at the edges.
    EXPECT_EQ(logged, (std::vector<std::uint64_t>{3003, 6006}));
}

TEST(ProgressMeter, AFrozenClockTellsOnlyAtTheEdges) {
    testing::FakePlatform fake;  // the clock never moves: a fast disk
    ProgressMeter meter(fake.Platform().shell);
    int told = 0;
    meter.Watch(100, true, [&](const ProgressMeter&) { ++told; });
    meter.Start("Copying files...", {50000, 0});
    for (int file = 0; file < 50000; ++file) meter.FileDone(10);
    meter.Finish();
    EXPECT_EQ(told, 2);
}

TEST(ProgressMeter, PerMilleFollowsTheBytesOrElseTheFiles) {
    testing::FakePlatform fake;
    ProgressMeter meter(fake.Platform().shell);
    struct Case {
        ProgressCounts total;
        std::vector<std::uint64_t> files;  // bytes of each file done
        int perMille;
        const char* text;
    };
    const std::vector<Case> cases = {
        {{4, 1000}, {100, 150}, 250, "2 of 4"},       // bytes count, not files
        {{4, 0}, {0, 0, 0}, 750, "3 of 4"},           // no bytes known: files count
        {{0, 0}, {}, 0, "0 of 0"},                    // nothing to do
        {{2, 100}, {100, 100, 100}, 1000, "3 of 3"},  // more than planned: never past the end
    };
    for (const Case& c : cases) {
        meter.Start("Copying files...", c.total);
        for (std::uint64_t bytes : c.files) meter.FileDone(bytes);
        EXPECT_EQ(meter.PerMille(), c.perMille) << c.text;
        EXPECT_EQ(meter.CountText(), c.text);
    }
}

TEST(ProgressMeter, BytesOfAFileStillBeingCopiedMoveTheBarAtThePace) {
    testing::FakePlatform fake;
    ProgressMeter meter(fake.Platform().shell);
    std::vector<int> told;
    meter.Watch(100, false, [&](const ProgressMeter& m) { told.push_back(m.PerMille()); });
    meter.Start("Copying files...", {2, 1000});
    for (int part = 0; part < 10; ++part) {
        fake.Clock().now += 60;
        meter.BytesDone(80);
    }
    EXPECT_EQ(meter.Done().files, 0u);  // no file is done before its last byte
    EXPECT_EQ(meter.CountText(), "0 of 2");
    EXPECT_EQ(told, (std::vector<int>{160, 320, 480, 640, 800}));  // every other part: 120 ms apart
    meter.FileDone(0);
    EXPECT_EQ(meter.Done().files, 1u);
    EXPECT_EQ(meter.Done().bytes, 800u);
}

TEST(ProgressMeter, CountsNameThePartAndRestartWithNewWork) {
    testing::FakePlatform fake;
    ProgressMeter meter(fake.Platform().shell);
    meter.Start("Copying files...", {40000, 0});
    meter.SetPart("Source files");
    for (int file = 0; file < 12345; ++file) meter.FileDone(0);
    EXPECT_TRUE(meter.Active());
    EXPECT_EQ(meter.CountText(), "12,345 of 40,000 (Source files)");
    meter.Finish();
    EXPECT_FALSE(meter.Active());

    meter.Start("Removing previous version...");
    EXPECT_EQ(meter.CountText(), "0 of 0");
    meter.Expect({7, 0});
    meter.FileDone(0);
    EXPECT_EQ(meter.Activity(), "Removing previous version...");
    EXPECT_EQ(meter.CountText(), "1 of 7");
}

}  // namespace
}  // namespace orvik
