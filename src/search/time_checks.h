// The checks that end a search in time: polled by the main worker at
// every node and after every finished iteration, they read the search's
// state against the move's budget (engine/time_manager.h) and raise the
// pool's stop flags.
#pragma once

#include <cstddef>

#include "engine/search_limits.h"
#include "engine/time_manager.h"
#include "search/thread_pool.h"

namespace morrow {

// Once the countdown of checkTime has run out: starts the next countdown,
// reads the clock and sets the pool's stop flag when a limit is reached.
void checkLimits(MainSearchWorker& main, ThreadPool& pool, const SearchLimits& limits, const TimeManager& time);

// Polled by the main worker at every node; checks the limits only once per
// countdown. Inline, so that the nodes in between pay for no call.
inline void checkTime(MainSearchWorker& main, ThreadPool& pool, const SearchLimits& limits, const TimeManager& time) {
    if (--main.callsUntilCheck > 0) return;
    checkLimits(main, pool, limits, time);
}

// Run by the main worker after each completed iteration: decides whether
// another iteration is worth its time. bestValue is the iteration's score;
// timeShrink is the iteration loop's current time-shrink factor, updated
// whenever the check runs.
void iterationTimeCheck(MainSearchWorker& main, ThreadPool& pool, const SearchLimits& limits, const TimeManager& time,
                        Value bestValue, std::size_t rootMoveCount, double& timeShrink);

}  // namespace morrow
