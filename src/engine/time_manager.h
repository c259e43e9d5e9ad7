// Time budgets for one move and the checks that end a search in time.
//
// initTime turns the limits into an optimum time (where a finished iteration
// should stop starting new ones) and a maximum time (the hard end, polled
// inside the search). All times are milliseconds of a monotonic clock.
#pragma once

#include <cstdint>

#include "engine/search_limits.h"
#include "engine/thread_pool.h"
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
};

// Once the countdown of checkTime has run out: starts the next countdown,
// reads the clock and sets the pool's stop flag when a limit is reached.
void checkLimits(ThreadPool& pool, const SearchLimits& limits, const TimeManager& time);

// Polled by the main thread at every node; checks the limits only once per
// countdown. Inline, so that the nodes in between pay for no call.
inline void checkTime(ThreadPool& pool, const SearchLimits& limits, const TimeManager& time) {
    if (--pool.mainThread().callsUntilCheck > 0) return;
    checkLimits(pool, limits, time);
}

// Run by the main thread after each completed iteration: decides whether
// another iteration is worth its time. bestValue is the iteration's score;
// timeShrink is the iteration loop's current time-shrink factor, updated
// whenever the check runs.
void iterationTimeCheck(ThreadPool& pool, const SearchLimits& limits, const TimeManager& time, Value bestValue,
                        std::size_t rootMoveCount, double& timeShrink);

extern TimeManager timeManager;

}  // namespace morrow
