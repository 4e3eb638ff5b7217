// Helpers of the palette registration that the removal can use as well.
#pragma once

#include <string>

#include "platform/Registry.h"

namespace orvik {

// The palette entry for a class: from version 6 on a known class without a
// unit gets its unit ("Quarry.TQuarryAlpha"); anything else stays as given.
std::string PaletteEntryFor(int version, const std::string& className);

// Whether a page's class list holds the entry as a whole entry (trimmed,
// ignoring case): Quarry.TQuarryConnection is not on a page that only holds
// Quarry.TQuarryConnectionPool.
bool PaletteListHolds(const std::string& classList, const std::string& entry);

// Moves the value PageName (UTF-8) of the key (HKEY_CURRENT_USER\paletteKey)
// so that it follows the value "DATA CONTROLS" in enumeration order. The key
// itself is never deleted: values are moved to the end one at a time (deleted
// and set again with their own name, type and bytes, through the wide view so
// that no name or text passes through the code page), and only those that must
// move. Does nothing when the page or the anchor is missing, the page is
// "DATA ACCESS", or any value cannot be read whole. False when something failed.
// Each value is saved in the key "Orvik page move" below the palette key
// before it is deleted; the key goes once the move is done.
bool PlacePaletteValue(platform::RegistryW& registry, const std::wstring& paletteKey, const std::string& pageName);

// Puts right a move that was stopped: a saved page that is not in the
// palette key is set again from its copy, and the saved copies go. False
// when something could not be read or written.
bool RepairPaletteMove(platform::RegistryW& registry, const std::wstring& paletteKey);

}  // namespace orvik
