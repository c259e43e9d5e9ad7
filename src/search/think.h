// The main worker's think of one move: the time budget, the iterative
// deepening of every worker, the wait that a ponder or infinite search
// needs, and the choice of the result.
#pragma once

#include "search/search_listener.h"
#include "search/search_worker.h"

namespace morrow {

// Thinks about one move: budgets the time, wakes the other searchers and
// runs the iterative deepening, waits out a ponder or infinite search,
// picks the result, keeps it as main.result and hands it to the listener.
void think(MainSearchWorker& main);

// The report of a worker's search as it stands, alpha and beta being the
// window of the line it searched last.
SearchReport reportOf(const SearchWorker& worker, Value alpha, Value beta);

}  // namespace morrow
