// The checks that end a search in time: polled by the main search thread at
// every node and after every finished iteration, they read the search's
// state against the move's budget (engine/time_manager.h) and raise the
// pool's stop flags.
#pragma once

#include <cstddef>

#include "engine/search_limits.h"
#include "engine/time_manager.h"
#include "search/thread_pool.h"

namespace morrow {

// Polled by the main thread at every node; reads the clock only once per
// countdown and sets the pool's stop flag when a limit is reached.
void checkTime(ThreadPool& pool, const SearchLimits& limits, const TimeManager& time);

// Run by the main thread after each completed iteration: decides whether
// another iteration is worth its time. bestValue is the iteration's score;
// timeShrink is the iteration loop's current time-shrink factor, updated
// whenever the check runs.
void iterationTimeCheck(ThreadPool& pool, const SearchLimits& limits, const TimeManager& time, Value bestValue,
                        std::size_t rootMoveCount, double& timeShrink);

}  // namespace morrow
