#include "steps/WasThere.h"

#include "common/StringList.h"
#include "common/Text.h"
#include "ide/IdeKeys.h"
#include "ide/IdeText.h"
#include "ide/LibraryInstall.h"
#include "ide/Palette.h"

namespace orvik {

namespace {

using platform::RootKey;
using ReadOutcome = TComponentInstall::ReadOutcome;

}  // namespace

std::optional<std::string> PackageThere(const SetupSession& session, const char* listKey, const std::string& package) {
    std::string description;
    if (session.Install.TryReadUtf8(RootKey::CurrentUser, listKey, package, description) != ReadOutcome::Read)
        return std::nullopt;
    return description;
}

bool PaletteHolds(const SetupSession& session, const std::string& page, const std::string& className) {
    std::string list;
    if (session.Install.TryReadUtf8(RootKey::CurrentUser, kPaletteKey, page, list) != ReadOutcome::Read) return false;
    return PaletteListHolds(list, PaletteEntryFor(session.Install.Version, className));
}

std::optional<bool> PalettePageMissing(const SetupSession& session, const std::string& page) {
    std::string list;
    const ReadOutcome read = session.Install.TryReadUtf8(RootKey::CurrentUser, kPaletteKey, page, list);
    if (read == ReadOutcome::Failed) return std::nullopt;
    return read == ReadOutcome::ValueMissing;
}

bool RestorePackageText(SetupSession& session, const LoggedEntry& entry, const char* listKey) {
    const std::optional<std::string> package = CodePageToUtf8(session.Platform.shell, entry.Value);
    const std::optional<std::string> description = CodePageToUtf8(session.Platform.shell, entry.After);
    if (!package || !description) return true;
    std::string now;
    const ReadOutcome read = session.Install.TryReadUtf8(RootKey::CurrentUser, listKey, *package, now);
    if (read == ReadOutcome::KeyMissing || read == ReadOutcome::ValueMissing) return true;
    if (read == ReadOutcome::Failed) return false;
    return now == *description || session.Install.WriteUtf8(RootKey::CurrentUser, listKey, *package, *description);
}

bool RemoveCreatedPage(SetupSession& session, const LogContents& log) {
    const std::optional<std::string> recorded = log.Text(kCreatedPageValue);
    if (!recorded || Trim(*recorded).empty()) return true;
    const std::optional<std::string> page = CodePageToUtf8(session.Platform.shell, *recorded);
    if (!page) return true;
    std::string list;
    const ReadOutcome read = session.Install.TryReadUtf8(RootKey::CurrentUser, kPaletteKey, *page, list);
    if (read == ReadOutcome::KeyMissing || read == ReadOutcome::ValueMissing) return true;
    if (read == ReadOutcome::Failed) return false;
    // Someone put a class of his own there since: the page is his now.
    if (!JoinList(SplitList(list)).empty()) return true;
    return session.Install.DeleteValueUtf8(RootKey::CurrentUser, kPaletteKey, *page);
}

}  // namespace orvik
