/*
 * Reads the monotonic clock, which setting the wall clock does not move.
 */
#include <time.h>

#include "platform/clock.h"

namespace morrow {

std::int64_t steadyClockMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace morrow
