/*
 * Adds up finished files and bytes against expected totals and hands the meter itself to its
 * observers, who read it through the getters. Start resets the counts and each watcher's interval,
 * FileDone and BytesDone tell watchers whose interval has passed, and Finish closes the run.
 */
#include "steps/Progress.h"

#include <algorithm>

namespace orvik {

void ProgressMeter::Watch(std::uint64_t intervalMs, bool atEdges, Observer observer) {
    watchers_.push_back({intervalMs, atEdges, std::move(observer), clock_.TickCount()});
}

void ProgressMeter::Start(std::string activity, ProgressCounts total) {
    active_ = true;
    activity_ = std::move(activity);
    part_.clear();
    done_ = {};
    total_ = total;
    // The interval counts from the start of the work: a short job writes no progress line.
    const std::uint64_t now = clock_.TickCount();
    for (Watcher& watcher : watchers_) watcher.lastTold = now;
    TellAtEdge();
}

void ProgressMeter::Expect(ProgressCounts total) {
    total_ = total;
    TellAtEdge();
}

void ProgressMeter::SetPart(std::string part) { part_ = std::move(part); }

// Adds to what BytesDone counted, so a file reported in pieces passes only its remainder here.
void ProgressMeter::FileDone(std::uint64_t bytes) {
    ++done_.files;
    done_.bytes += bytes;
    TellAtPace();
}

void ProgressMeter::BytesDone(std::uint64_t bytes) {
    done_.bytes += bytes;
    TellAtPace();
}

void ProgressMeter::TellAtPace() {
    if (watchers_.empty()) return;
    const std::uint64_t now = clock_.TickCount();
    for (Watcher& watcher : watchers_) {
        // With an interval of 500, a watcher told at 1000 is skipped at 1499 and told at 1500.
        if (now - watcher.lastTold < watcher.intervalMs) continue;
        watcher.lastTold = now;
        watcher.observer(*this);
    }
}

void ProgressMeter::Finish() {
    if (!active_) return;
    // Cleared first, so observers see Active() false; a second Finish tells nobody.
    active_ = false;
    TellAtEdge();
}

void ProgressMeter::TellAtEdge() {
    for (Watcher& watcher : watchers_)
        if (watcher.atEdges) watcher.observer(*this);
}

int ProgressMeter::PerMille() const {
    const auto ratio = [](std::uint64_t done, std::uint64_t total) {
        // The cap keeps 1500 of 1000 bytes at 1000; total must not be 0.
        return static_cast<int>(std::min<std::uint64_t>(done, total) * 1000 / total);
    };
    if (total_.bytes > 0) return ratio(done_.bytes, total_.bytes);
    if (total_.files > 0) return ratio(done_.files, total_.files);
    return 0;
}

std::string ProgressMeter::CountText() const {
    // Without a total, 5 files done read "5 of 5".
    std::string text = GroupedNumber(done_.files) + " of " + GroupedNumber(std::max(done_.files, total_.files));
    if (!part_.empty()) text += " (" + part_ + ")";
    return text;
}

std::string GroupedNumber(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Right to left: 1234567, 1234,567, 1,234,567.
    for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

}  // namespace orvik
