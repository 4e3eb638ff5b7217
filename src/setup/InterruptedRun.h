// A run of Setup that never ended (killed, power lost) left its journal open:
// the next start undoes it (or finishes its commit) before anything else, and
// says so. What could not be undone keeps the work from going on, since the
// previous version is not whole yet.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "steps/Transaction.h"

namespace orvik {

struct InterruptedRun {
    bool found = false;                // a run had left its journal
    bool whole = true;                 // nothing of it is left to undo or finish
    bool unreadable = false;           // its journal could not be read: nothing of it was undone, all of it stays
    bool finishing = false;            // it was stopped in its commit, which is finished rather than undone
    std::vector<std::string> notDone;  // what could not be undone or finished, for people
    std::vector<std::string> notice;   // paragraphs for the finish page and the run log; empty when none was found
};

// The journal of an interrupted run undone through Transaction (which holds no run).
InterruptedRun UndoInterruptedRun(Transaction& transaction);

// The same at a start over several IDEs, once for all of them: nothing when another
// Setup holds the run (the journal is that run's own).
std::optional<InterruptedRun> UndoInterruptedRunIfFree(platform::Platform& platform);

// The notice as one text, for a message box.
std::string NoticeText(const InterruptedRun& run);

// Why the work does not go on while Run is not whole: Lead ("Orvik is not
// removed:"), what is left and what to do about it.
std::string NotWholeText(const InterruptedRun& run, const std::string& lead);

// What a rollback gave back, for the finish page and the run's log.
std::string UndoneText(const Transaction::Outcome& undone);

}  // namespace orvik
