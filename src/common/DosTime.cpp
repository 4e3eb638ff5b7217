/*
 * Packs a date and time into one 32-bit number and unpacks it again with shifts and masks. Larger
 * units sit in higher bits, so packed values compare in time order.
 */
#include "common/DosTime.h"

namespace orvik {

// Fields must be in range, or they spill into their neighbours' bits. 2024-03-15 gives 44 << 9 | 3
// << 5 | 15 = 0x586F.
std::uint32_t PackDosTime(const DosDateTime& value) {
    const std::uint32_t date = (static_cast<std::uint32_t>(value.year - 1980) << 9) |
                               (static_cast<std::uint32_t>(value.month) << 5) | static_cast<std::uint32_t>(value.day);
    const std::uint32_t time = (static_cast<std::uint32_t>(value.hour) << 11) |
                               (static_cast<std::uint32_t>(value.minute) << 5) |
                               static_cast<std::uint32_t>(value.second / 2);
    return (date << 16) | (time & 0xFFFFu);
}

DosDateTime UnpackDosTime(std::uint32_t packed) {
    const std::uint32_t date = packed >> 16;
    const std::uint32_t time = packed & 0xFFFFu;
    DosDateTime value;
    value.year = 1980 + static_cast<int>(date >> 9);
    value.month = static_cast<int>((date >> 5) & 0x0F);
    value.day = static_cast<int>(date & 0x1F);
    value.hour = static_cast<int>(time >> 11);
    value.minute = static_cast<int>((time >> 5) & 0x3F);
    value.second = static_cast<int>(time & 0x1F) * 2;
    return value;
}

}  // namespace orvik
