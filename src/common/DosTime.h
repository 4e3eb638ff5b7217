// Packed MS-DOS date and time: date in the high 16 bits, time of day (seconds
// divided by two) in the low 16 bits.
#pragma once

#include <cstdint>

namespace orvik {

struct DosDateTime {
    int year = 1980;  // 1980..2107
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;  // even; odd seconds round down
};

std::uint32_t PackDosTime(const DosDateTime& value);
DosDateTime UnpackDosTime(std::uint32_t packed);
inline std::uint16_t DosTimeOfDay(std::uint32_t packed) { return static_cast<std::uint16_t>(packed & 0xFFFFu); }
inline std::uint32_t DosClearTimeOfDay(std::uint32_t packed) { return packed & 0xFFFF0000u; }

}  // namespace orvik
