// A duration as the tools' progress lines show it: "45 s", "12 min 05 s",
// "3 h 07 min", "2 d 04 h". Header-only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace morrow::harness {

inline std::string durationText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "%d s", static_cast<int>(seconds));
    } else if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%d min %02d s", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    } else if (seconds < 86400) {
        std::snprintf(text, sizeof text, "%d h %02d min", static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld d %02d h", static_cast<long long>(seconds / 86400),
                      static_cast<int>(seconds / 3600 % 24));
    }
    return text;
}

}  // namespace morrow::harness
