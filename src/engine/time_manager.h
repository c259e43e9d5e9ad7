// The time budget of one move: initTime turns the limits into an optimum
// time (where a finished iteration should stop starting new ones) and a
// maximum time (the hard end, polled inside the search). All times are
// milliseconds of a monotonic clock. The checks that read the running
// search's state live with the search (search/time_checks.h).
#pragma once

#include <cstdint>

#include "engine/search_limits.h"
#include "platform/clock.h"

namespace morrow {

using ClockFunction = std::int64_t (*)();

struct TimeManager {
    std::int64_t startTime = 0;
    std::int32_t optimumTime = 0;
    std::int32_t maximumTime = 0;
    ClockFunction clock = steadyClockMs;  // replaced by tests to drive time by hand

    std::int64_t now() const { return clock(); }

    // Milliseconds since the search was requested, saturated to 32 bits.
    std::int32_t elapsed() const;

    // Budgets the move about to be searched: ply is the number of stones on
    // the board, setupPly the number there when the board was set up.
    void initTime(const SearchLimits& limits, int ply, int setupPly, bool ponderStart);

    // The budgeted move has next to no time (kQuickMoveMaxMs).
    bool quickMove(const SearchLimits& limits) const;
};

}  // namespace morrow
