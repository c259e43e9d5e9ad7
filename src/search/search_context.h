// What the workers of one engine share while they search: the limits and
// the time budget of the running search, the flags that stop and steer it,
// the transposition table, the reduction tables and the workers taking
// part. The search engine (search_engine.h) owns it and changes it only
// while no search runs, apart from the flags, which the command loop writes
// while one runs: they are atomics, written by exchange.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/search_limits.h"
#include "engine/time_manager.h"
#include "engine/transposition_table.h"
#include "search/search_tables.h"

namespace morrow {

struct SearchWorker;

// A ponder search thinks on the opponent's time about the reply the engine
// expects. The command loop starts it, confirms it when the expected reply
// comes (it then goes on as the search of that turn) or ends it; the search
// reads the flags at its time checks.
struct PonderState {
    std::atomic<bool> active{false};           // the running search is a ponder search, not yet confirmed
    std::atomic<bool> stopAfterPonder{false};  // its time ran out: it stops once confirmed
};

struct SearchContext {
    SearchLimits limits;  // of the running (or last) search
    TimeManager time;     // its budget
    TranspositionTable table;
    SearchTables tables;
    std::atomic<bool> stop{false};
    std::atomic<int> deepestIteration{0};  // deepest iteration any worker has completed in this search
    PonderState ponder;
    // The workers of the running (or last) search: the main worker first,
    // then those of the other threads that had set up when it began.
    std::vector<SearchWorker*> searchers;

    // Nodes of the searchers' positions, the stones replayed into them included.
    std::uint64_t nodesSearched() const;
};

}  // namespace morrow
