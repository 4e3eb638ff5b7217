// One change of an install run as its journal keeps it: written before the
// change is made, so that a run ended at any point can be undone from what it
// wrote. Each kind says in one place what it records; Transaction.cpp says, in
// one place per kind, how it is undone and what becomes of it on commit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"

namespace orvik {

enum class JournalKind : std::uint8_t {
    FileMade = 1,   // Path did not exist; the run writes it (Other: its temporary name, when it has one)
    Aside,          // the file at Path was moved to Other; Number: what the commit does with it (AsideAction)
    Moved,          // the run moved Other to Path (Path did not exist or was set aside first)
    FolderMade,     // Path did not exist; the run makes the folder
    FolderRemoved,  // the run removes the empty folder Path
    Attributes,     // Path had the attributes Number
    FileTime,       // Path had the last-write time Number (packed DOS time)
    AsideFolder,    // the run makes the folder Path to set files aside in
    Value,          // the registry value Name of key Path under Root: Existed with Type and Data, or not
    KeyMade,        // the registry key Path under Root did not exist
    KeyDeleted,     // the run deletes the registry key Path under Root (its values are recorded before)
    // The files named by the values Other<n> (n > Number) of the install log's
    // key Path under Root are the run's copies: the log records each before it
    // is copied, so that a library of thousands of files costs no record per file.
    LoggedFiles,
    // The key Path under Root had the values Data (EncodeValueList) in this
    // order before the run first changed one of them. Windows lists a key's
    // values in the order they were made, and the IDE reads some lists that way
    // (the palette pages of Delphi 7, the load order of Known Packages): a value
    // put back by its undo would otherwise come last.
    ValueOrder,
};

// What the commit does with a file that was set aside.
enum class AsideAction : std::uint32_t {
    Delete = 0,    // the run deleted or overwrote it: gone for good
    Recycle = 1,   // the run sent it to the recycle bin: it goes there, or is kept beside its place
    Replaced = 2,  // it was in the way of a file the run copied: kept at Keep and put back by the removal
};

struct JournalRecord {
    JournalKind Kind = JournalKind::FileMade;
    std::string Path;   // a file or folder (code page), or a key path (UTF-8)
    std::string Other;  // aside place, temporary name, move source, or the value's name (UTF-8)
    std::string Keep;   // Replaced: where the commit keeps the file
    std::string Data;   // the value's bytes
    std::uint32_t Number = 0;
    platform::RootKey Root = platform::RootKey::CurrentUser;
    bool Existed = false;
    // A registry record of the UTF-16 view (Path and Other in UTF-8), as every registry record is
    // written now, the 8-bit view's changes among them; else of the 8-bit view, names and data as
    // that view gave them (journals of earlier versions).
    bool Wide = false;

    AsideAction Action() const { return static_cast<AsideAction>(Number); }
};

// The record as the bytes of one REG_BINARY value, and back; nothing when the
// bytes are not a record this program wrote.
std::string EncodeRecord(const JournalRecord& record);
std::optional<JournalRecord> DecodeRecord(const std::string& bytes);

// One value of a key as a ValueOrder record keeps it (its name as records keep names).
struct RecordedValue {
    std::string Name;
    std::uint32_t Type = 0;
    std::string Data;
};
std::string EncodeValueList(const std::vector<RecordedValue>& values);
std::optional<std::vector<RecordedValue>> DecodeValueList(const std::string& bytes);

// The record for people: what it changed ("file C:\Orvik\A.dcu", "registry
// value HKEY_CURRENT_USER\...\Search Path").
std::string DescribeRecord(const JournalRecord& record);

}  // namespace orvik
