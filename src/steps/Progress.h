// How far long work (copying, removing) has got: counts against totals known
// before the work starts, and observers told about them no more often than
// each asks, paced by the platform's clock, so that showing progress costs
// nothing measurable however many files there are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace orvik {

struct ProgressCounts {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
};

class ProgressMeter {
public:
    using Observer = std::function<void(const ProgressMeter&)>;

    explicit ProgressMeter(platform::Shell& clock) : clock_(clock) {}

    // Observer is told at most once every intervalMs while files are done; with
    // atEdges also at once when work starts and when it ends.
    void Watch(std::uint64_t intervalMs, bool atEdges, Observer observer);

    // New work: Activity is its status text ("Copying files..."); the counts start at 0.
    void Start(std::string activity, ProgressCounts total = {});
    // The totals, when the work learns them only after it started (a removal reads its log).
    void Expect(ProgressCounts total);
    // The part of the work the next files belong to (a target group's caption).
    void SetPart(std::string part);
    void FileDone(std::uint64_t bytes);
    // Bytes of a file still being copied: a large file moves the bar on its own.
    void BytesDone(std::uint64_t bytes);
    // The work ended, whatever the counts say.
    void Finish();

    bool Active() const { return active_; }
    const std::string& Activity() const { return activity_; }
    ProgressCounts Done() const { return done_; }
    ProgressCounts Total() const { return total_; }
    // How far, 0..1000: over the bytes, or over the files where the total has no bytes.
    int PerMille() const;
    // "12,345 of 40,000 (Source files)": files done of all, and the part when known.
    std::string CountText() const;

private:
    struct Watcher {
        std::uint64_t intervalMs;
        bool atEdges;
        Observer observer;
        std::uint64_t lastTold;
    };
    void TellAtEdge();
    void TellAtPace();

    platform::Shell& clock_;
    std::vector<Watcher> watchers_;
    bool active_ = false;
    std::string activity_;
    std::string part_;
    ProgressCounts done_;
    ProgressCounts total_;
};

// A count with thousands separated by ",": 12345 is "12,345".
std::string GroupedNumber(std::uint64_t value);

}  // namespace orvik
