#include <windows.h>

#include "platform/clock.h"

namespace morrow {

std::int64_t steadyClockMs() {
    static const std::int64_t ticksPerSecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<std::int64_t>(frequency.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Split so that the multiplication cannot overflow after a long uptime.
    const std::int64_t ticks = now.QuadPart;
    return ticks / ticksPerSecond * 1000 + ticks % ticksPerSecond * 1000 / ticksPerSecond;
}

}  // namespace morrow
