// The checks that end a search in time: polled by the main worker at
// every node and after every finished iteration, they read the search's
// state against the move's budget (engine/time_manager.h) and raise the
// context's stop flags.
#pragma once

#include <cstddef>

#include "search/search_context.h"
#include "search/search_worker.h"

namespace morrow {

// Once the countdown of checkTime has run out: starts the next countdown,
// reads the clock and sets the stop flag when a limit of the context is
// reached.
void checkLimits(MainSearchWorker& main);

// Polled by the main worker at every node; checks the limits only once per
// countdown. Inline, so that the nodes in between pay for no call.
inline void checkTime(MainSearchWorker& main) {
    if (--main.callsUntilCheck > 0) return;
    checkLimits(main);
}

// Run by the main worker after each completed iteration: decides whether
// another iteration is worth its time. bestValue is the iteration's score;
// timeShrink is the iteration loop's current time-shrink factor, updated
// whenever the check runs.
void iterationTimeCheck(MainSearchWorker& main, Value bestValue, std::size_t rootMoveCount, double& timeShrink);

}  // namespace morrow
