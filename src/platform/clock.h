// The engine's monotonic clock.
#pragma once

#include <cstdint>

namespace morrow {

// Milliseconds of a monotonic clock with an arbitrary start, truncated.
std::int64_t steadyClockMs();

}  // namespace morrow
