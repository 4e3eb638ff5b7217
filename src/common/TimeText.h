// A local time as the run's log and Programs and Features write it.
#pragma once

#include <string>

#include "platform/Shell.h"

namespace orvik {

// ISO 8601 with the offset from UTC: "2025-01-11T14:32:05+01:00" ("Z" is never used:
// the offset says which local time the reader sees).
std::string Iso8601(const platform::LocalTime& time);
// The date as InstallDate takes it: "20250111".
std::string DateDigits(const platform::LocalTime& time);

}  // namespace orvik
