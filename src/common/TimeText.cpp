#include "common/TimeText.h"

#include <cstdio>
#include <cstdlib>

namespace orvik {

std::string Iso8601(const platform::LocalTime& time) {
    const int offset = std::abs(time.offsetMinutes);
    char text[128];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", time.year, time.month, time.day,
                  time.hour, time.minute, time.second, time.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

std::string DateDigits(const platform::LocalTime& time) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d", time.year, time.month, time.day);
    return text;
}

}  // namespace orvik
