// What the installation knows about the IDE path values it changes: which of
// them it created (so that its removal deletes them again rather than leaving
// them empty), and which it must leave alone because they are stored in a form
// it cannot write back unchanged (REG_MULTI_SZ, REG_BINARY, ...).
#pragma once

#include <string>

#include "ide/LibraryInstall.h"
#include "steps/InstallLog.h"
#include "steps/SetupSession.h"

namespace orvik {

// The log's value naming the IDE paths whose value the installation created,
// separated by ";": "Library", "Library64", "Include64", "Browsing". Readers
// that do not know it leave such a value empty, as they always did.
inline constexpr const char* kCreatedPathsValue = "CreatedPaths";

// Records, before the value is written, that the installation creates the
// path's value. False when the record could not be written: the path must not
// change then.
bool RecordCreatedPath(SetupSession& session, TComponentInstall::IdePath which);
// Whether the log records that the installation created the path's value.
bool WasCreated(const LogContents& log, TComponentInstall::IdePath which);

// When the path's value is there in a type other than REG_SZ or REG_EXPAND_SZ:
// the paragraph that says the path was left as it is and why (Folder is the
// entry that could not be added or taken out); empty otherwise.
std::string PathNotTextNote(const SetupSession& session, TComponentInstall::IdePath which, const std::string& folder,
                            bool removing);

}  // namespace orvik
