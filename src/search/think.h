// The main worker's think of one move: the time budget, the iterative
// deepening of every worker, the wait that a ponder or infinite search
// needs, and the choice of the result.
#pragma once

#include "search/search_context.h"
#include "search/search_listener.h"
#include "search/search_worker.h"

namespace morrow {

class ThreadPool;

// Thinks about one move on the root the engine has given every searcher:
// budgets the time, wakes the other searchers' threads and runs the
// iterative deepening, waits out a ponder or infinite search, picks the
// result, keeps it as main.result and hands it to the listener.
void think(MainSearchWorker& main, ThreadPool& pool);

// The report of a worker's search as it stands, alpha and beta being the
// window of the line it searched last.
SearchReport reportOf(const SearchWorker& worker, Value alpha, Value beta);

// The worker whose first root move is played. With several searchers and a
// single line they vote, or under a depth limit the one that finished the
// deepest iteration is taken; otherwise the main worker (the first searcher).
SearchWorker& chooseResultWorker(const SearchContext& context);

}  // namespace morrow
