/*
 * Packs a journal record into a string of bytes, unpacks it, and words it for people. EncodeRecord
 * writes four single bytes, a number and four texts with their lengths in front; DecodeRecord
 * reads them back through Reader, which keeps the position and fails rather than read past the
 * end. Both must keep the same field order, and a changed layout needs a new format byte, or
 * records already written would be misread.
 */
#include "steps/JournalRecord.h"

#include <array>

namespace orvik {

namespace {

constexpr std::uint8_t kFormat = 1;  // the first byte of every record

// Lowest byte first, whatever the machine's own order: 300 (0x12C) becomes 2C 01 00 00.
void PutNumber(std::string& out, std::uint32_t number) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((number >> shift) & 0xFF));
}

// The length in front lets a text be empty or hold zero bytes, as a registry value's data may.
void PutText(std::string& out, const std::string& text) {
    PutNumber(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

// Holds a reference, so the string must outlive the reader. at_ never passes the size, which keeps
// the subtractions below from wrapping round.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Number(std::uint32_t& number) {
        if (bytes_.size() - at_ < 4) return false;
        number = 0;
        // The step through unsigned char keeps a byte above 7F from being sign-extended and
        // setting the higher bits.
        for (size_t i = 0; i < 4; ++i)
            number |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return true;
    }
    bool Text(std::string& text) {
        std::uint32_t size = 0;
        // The stored length is checked against the bytes left before anything is copied, so a
        // garbage length fails instead of giving a shortened text.
        if (!Number(size) || bytes_.size() - at_ < size) return false;
        text = bytes_.substr(at_, size);
        at_ += size;
        return true;
    }
    bool Byte(std::uint8_t& byte) {
        if (at_ >= bytes_.size()) return false;
        byte = static_cast<std::uint8_t>(bytes_[at_++]);
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

// The names are found by position and must stay in the order of platform::RootKey; a value beyond
// them gives "?".
const char* RootName(platform::RootKey root) {
    static constexpr std::array<const char*, 6> kNames = {"HKEY_CLASSES_ROOT",   "HKEY_CURRENT_USER",
                                                          "HKEY_LOCAL_MACHINE",  "HKEY_USERS",
                                                          "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};
    const auto index = static_cast<size_t>(root);
    return index < kNames.size() ? kNames[index] : "?";
}

}  // namespace

std::string EncodeRecord(const JournalRecord& record) {
    std::string out;
    out.push_back(static_cast<char>(kFormat));
    out.push_back(static_cast<char>(record.Kind));
    out.push_back(static_cast<char>(record.Root));
    // Two flags share one byte: 1 for Existed, 2 for Wide, 3 for both.
    out.push_back(static_cast<char>((record.Existed ? 1 : 0) | (record.Wide ? 2 : 0)));
    PutNumber(out, record.Number);
    PutText(out, record.Path);
    PutText(out, record.Other);
    PutText(out, record.Keep);
    PutText(out, record.Data);
    return out;
}

std::optional<JournalRecord> DecodeRecord(const std::string& bytes) {
    Reader in(bytes);
    JournalRecord record;
    std::uint8_t format = 0, kind = 0, root = 0, existed = 0;
    if (!in.Byte(format) || format != kFormat || !in.Byte(kind) || !in.Byte(root) || !in.Byte(existed))
        return std::nullopt;
    if (kind < static_cast<std::uint8_t>(JournalKind::FileMade) ||
        kind > static_cast<std::uint8_t>(JournalKind::LoggedFiles) ||
        root > static_cast<std::uint8_t>(platform::RootKey::DynData) || existed > 3)
        return std::nullopt;
    record.Kind = static_cast<JournalKind>(kind);
    record.Root = static_cast<platform::RootKey>(root);
    record.Existed = (existed & 1) != 0;
    record.Wide = (existed & 2) != 0;
    // The reads run left to right and stop at the first failure. Bytes left over after the last
    // text also refuse the record.
    if (!in.Number(record.Number) || !in.Text(record.Path) || !in.Text(record.Other) || !in.Text(record.Keep) ||
        !in.Text(record.Data) || !in.AtEnd())
        return std::nullopt;
    return record;
}

// Files and folders are named by Path alone, so a moved file appears under its new place and one
// set aside under its old place. A registry value adds its name, which is in Other.
std::string DescribeRecord(const JournalRecord& record) {
    switch (record.Kind) {
        case JournalKind::FileMade:
        case JournalKind::Aside:
        case JournalKind::Moved:
        case JournalKind::Attributes:
        case JournalKind::FileTime: return "file " + record.Path;
        case JournalKind::FolderMade:
        case JournalKind::FolderRemoved:
        case JournalKind::AsideFolder: return "folder " + record.Path;
        case JournalKind::Value:
            return std::string("registry value ") + RootName(record.Root) + "\\" + record.Path + "\\" + record.Other;
        case JournalKind::KeyMade:
        case JournalKind::KeyDeleted: return std::string("registry key ") + RootName(record.Root) + "\\" + record.Path;
        case JournalKind::LoggedFiles:
            return std::string("files logged in ") + RootName(record.Root) + "\\" + record.Path;
    }
    return "?";
}

}  // namespace orvik
