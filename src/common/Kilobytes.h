// Bytes as Programs and Features takes an entry's size (EstimatedSize).
#pragma once

#include <cstdint>

namespace orvik {

// Kilobytes, rounded up, at most what a DWORD holds.
inline std::uint32_t InstalledSizeKB(std::uint64_t bytes) {
    const std::uint64_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    return kilobytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kilobytes);
}

}  // namespace orvik
