#include "setup/InterruptedRun.h"

#include "setup/OneRun.h"

namespace orvik {

namespace {

const char* const kDidNotEnd = "An earlier run of Setup did not end (it was stopped, or the computer was turned off)";

std::string JournalName() { return std::string("HKEY_CURRENT_USER\\") + kJournalKey; }

std::string Listed(std::string text, const std::vector<std::string>& items) {
    for (const std::string& item : items) text += "\r\n" + item;
    return text;
}

}  // namespace

std::string UndoneText(const Transaction::Outcome& undone) {
    if (undone.complete) return "Nothing has been changed: everything the installation had done is undone.";
    return Listed("Not everything could be undone. These stay recorded, and the next start of Setup undoes them:",
                  undone.notUndone);
}

InterruptedRun UndoInterruptedRun(Transaction& transaction) {
    const Transaction::Recovery recovery = transaction.RecoverInterrupted();
    InterruptedRun run;
    if (recovery.what == Transaction::Interrupted::None) return run;
    run.found = true;
    run.whole = recovery.outcome.complete;
    run.unreadable = recovery.unreadable;
    run.finishing = recovery.what == Transaction::Interrupted::Committed;
    if (!run.whole) run.notDone = recovery.outcome.notUndone;
    if (run.unreadable) {
        // Undoing a part of it could do more harm than good, and deleting it would lose what it records.
        run.notice.push_back(std::string(kDidNotEnd) + ", and its journal (" + JournalName() +
                             ") could not be read. Setup has undone nothing of that run and keeps its journal: it may "
                             "be the only record of what that run changed.");
    } else if (run.finishing) {
        run.notice.push_back(run.whole
                                 ? "An earlier run of Setup was stopped while it was finishing; Setup has finished it."
                                 : "An earlier run of Setup was stopped while it was finishing; Setup has finished "
                                   "what it could.");
        if (!run.whole)
            run.notice.push_back(Listed(
                "Not everything could be finished. These stay recorded, and the next start of Setup finishes them:",
                run.notDone));
    } else {
        run.notice.push_back(std::string(kDidNotEnd) + (run.whole ? ". Setup has undone what it had changed."
                                                                  : ". Setup has undone what it could."));
        if (!run.whole) run.notice.push_back(UndoneText(recovery.outcome));
    }
    return run;
}

std::optional<InterruptedRun> UndoInterruptedRunIfFree(platform::Platform& platform) {
    const auto claim = platform.shell.ClaimForUser(kRunClaimName);
    if (!claim) return std::nullopt;
    Transaction transaction(platform);
    return UndoInterruptedRun(transaction);
}

std::string NoticeText(const InterruptedRun& run) {
    std::string text;
    for (const std::string& paragraph : run.notice) text += (text.empty() ? "" : "\r\n\r\n") + paragraph;
    return text;
}

std::string NotWholeText(const InterruptedRun& run, const std::string& lead) {
    if (run.unreadable)
        return lead + " the journal of an interrupted run (" + JournalName() +
               ") could not be read. Setup keeps it: it may be the only record of what that run changed, and "
               "nothing of it has been undone.\r\n\r\nCheck the files and IDE settings that run may have changed "
               "(restore them from a backup where they are damaged), then delete that key with the Registry Editor "
               "and start Setup again.";
    if (run.finishing)
        return Listed(lead +
                          " an earlier run of Setup that was stopped while it was finishing is not finished "
                          "completely. These could not be finished:",
                      run.notDone) +
               "\r\n\r\nClose the programs that may hold them open, then start Setup again: its next start "
               "finishes them.";
    return Listed(lead +
                      " an earlier run of Setup that did not end is not undone completely, so the previous "
                      "version is not whole yet. These could not be undone:",
                  run.notDone) +
           "\r\n\r\nClose the programs that may hold them open, then start Setup again: its next start finishes "
           "undoing them.";
}

}  // namespace orvik
