// What one search thread searches with, apart from the operating-system
// thread that runs it (thread_pool.h): its own copy of the root position,
// the root moves and depths of its iterative deepening, and the
// move-ordering statistics it learns, with the context it shares with the
// other workers of its engine. The searches and the move picker take a
// worker; a test can drive them on one without any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "board/position.h"
#include "board/threat_generators.h"
#include "board/types.h"
#include "search/root_move.h"
#include "search/search_listener.h"

namespace morrow {

struct SearchContext;

// A Position owned by a worker, on its own cache lines.
struct AlignedPositionDelete {
    void operator()(Position* pos) const;
};
using OwnedPosition = std::unique_ptr<Position, AlignedPositionDelete>;

// An empty width x height board with 64-byte alignment.
OwnedPosition newOwnedPosition(int width, int height);

// Move-ordering tables are indexed by move & kStoneIndexMask: the square and the X bit.
inline constexpr int kOrderingTableSize = kStoneIndexCount;

// Countdown of node visits between two clock readings of the main worker.
inline constexpr int kNodesPerTimeCheck = 1024;

struct SearchWorker {
    // An empty position of the largest board and cleared tables. Made on the
    // thread that runs the worker, so that its memory is that thread's.
    SearchWorker(unsigned workerIndex, SearchContext& sharedContext);
    virtual ~SearchWorker() = default;
    SearchWorker(const SearchWorker&) = delete;
    SearchWorker& operator=(const SearchWorker&) = delete;

    const unsigned index;    // its thread's: 0 for the main worker
    SearchContext& context;  // what it shares with the other workers
    int lineIndex = 0;       // the root line being searched
    int deepestPly = 0;      // also the selective depth the reports show
    OwnedPosition position;  // this worker's copy of the root position
    std::vector<RootMove> rootMoves;
    int iterationDepth = 0;
    int finishedDepth = 0;  // depth of the last iteration the worker completed

    // Move-ordering statistics, cleared at the start of every search (and
    // when the worker is made, so that its first search finds the pages in
    // place).
    std::int16_t history[kOrderingTableSize];
    Move replyMoves[kOrderingTableSize];
    std::int16_t pairHistory[kOrderingTableSize][kOrderingTableSize];

    // Where the move picker generates a list that might not fit its own.
    ScoredMove generatorScratch[kMaxForcingMoves];
};

// The worker of the main search thread, which runs the time checks, decides
// when the search ends and chooses its result.
struct MainSearchWorker final : SearchWorker {
    explicit MainSearchWorker(SearchContext& sharedContext) : SearchWorker(0, sharedContext) {}

    int callsUntilCheck = kNodesPerTimeCheck;
    SearchListener* listener = nullptr;  // told what the search finds; null for searches nobody watches
    SearchResult result;                 // of the last search
    std::vector<RootMove> initialRootMoves;  // the root moves as the running search got them

    // Root-search state carried through the iterations of one search.
    bool rootFailLow = false;
    double bestMoveShifts = 0.0;
    Value previousScore = 0;
    double previousTimeShrink = 1.0;
    int bestMoveSinceDepth = 0;  // depth at which the current best root move became best
};

// The worker of the thread of that index: the main worker for 0.
std::unique_ptr<SearchWorker> makeSearchWorker(unsigned index, SearchContext& context);

}  // namespace morrow
