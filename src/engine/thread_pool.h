// The search threads and the flags that start, stop and steer a search.
//
// The pool owns its threads; element 0 is always the main search thread,
// which runs the time checks and decides when the search ends. Flags that the
// command loop writes while a search runs are atomics, written by exchange.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/position.h"
#include "board/threat_generators.h"
#include "board/types.h"
#include "engine/search_limits.h"
#include "protocol/search_report.h"
#include "search/root_move.h"

namespace morrow {

class GameController;

// The pool never keeps more than this many search threads.
inline constexpr unsigned kMaxSearchThreads = 1;

// Countdown of node visits between two clock readings of the main thread.
inline constexpr int kNodesPerTimeCheck = 1024;

// A Position owned by a search thread, on its own cache lines.
struct AlignedPositionDelete {
    void operator()(Position* pos) const;
};
using OwnedPosition = std::unique_ptr<Position, AlignedPositionDelete>;

// An empty width x height board with 64-byte alignment.
OwnedPosition newOwnedPosition(int width, int height);

// Move-ordering tables are indexed by move & 0x7FF: the square and the X bit.
inline constexpr int kOrderingTableSize = 2048;

// One pool thread. It is parked (waiting on its condition) except between
// wakeForSearch and the end of its search; the constructor returns once the
// new thread is parked, the destructor ends and joins it.
class SearchThread {
public:
    explicit SearchThread(unsigned index);
    virtual ~SearchThread();

    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    // Iterative deepening over rootMoves on this thread's position.
    virtual void search();

    // Makes the parked thread run search() once.
    void wakeForSearch();
    // Returns once the thread has finished its search and is parked again.
    void waitUntilIdle();

    unsigned index;  // creation order; 0 for the main thread
    int lineIndex = 0;
    int deepestPly = 0;  // also the selective depth the reports show
    OwnedPosition position;  // this thread's copy of the root position
    std::vector<RootMove> rootMoves;
    int iterationDepth = 0;
    int finishedDepth = 0;  // depth of the last iteration the thread completed
    std::int32_t evaluationBias = 0;

    // Move-ordering statistics, cleared at the start of every search.
    std::int16_t history[kOrderingTableSize];
    Move replyMoves[kOrderingTableSize];
    std::int16_t pairHistory[kOrderingTableSize][kOrderingTableSize];

    // Where the move picker generates a list that might not fit its own.
    ScoredMove generatorScratch[kMaxForcingMoves];

private:
    void workerLoop();

    std::mutex mutex;  // guards busy and exitRequested
    std::condition_variable condition;  // wakes the parked thread and signals the end of a search
    bool exitRequested = false;
    bool busy = true;
    std::thread nativeThread;
};

class MainSearchThread final : public SearchThread {
public:
    MainSearchThread() : SearchThread(0) {}

    // Thinks about one move: budgets the time, runs the iterative deepening,
    // waits out a ponder or infinite search, picks the result and, for a
    // controller's search, reports it and plays it.
    void search() override;

    int callsUntilCheck = kNodesPerTimeCheck;
    std::atomic<bool> ponder{false};           // the running search is a ponder search
    std::atomic<bool> stopAfterPonder{false};  // time ran out while pondering
    GameController* gameController = nullptr;  // receives the output; null for the benchmark

    // Root-search state carried through the iterations of one search.
    bool rootFailLow = false;
    double bestMoveShifts = 0.0;
    Value previousScore = 0;
    double previousTimeShrink = 1.0;
    int bestMoveSinceDepth = 0;  // depth at which the current best root move became best

    ScoreTrend scoreTrend;  // carried from move to move for the mood lines
};

struct ThreadPool {
    std::atomic<bool> stop{false};
    unsigned multiPV = 1;
    unsigned threadCount = 0;
    std::vector<std::unique_ptr<SearchThread>> threads;

    // Replaces every thread by a new main thread and, up to the cap, further
    // plain threads; any request of at least 1 keeps one thread here.
    void setThreads(unsigned requested, unsigned newMultiPV);

    MainSearchThread& mainThread() { return static_cast<MainSearchThread&>(*threads.front()); }

    // Waits for the previous search, gives every thread its own copy of the
    // root position and the root moves, and wakes the main thread; returns
    // at once. controller is null for searches that report nothing.
    void beginSearch(const Position& root, const SearchLimits& limits, GameController* controller, bool ponder);

    // Nodes of every thread's position, the stones replayed into them included.
    std::uint64_t nodesSearched() const;

    // The thread whose first root move is played: with several threads, a
    // single line and no depth limit they vote; otherwise the main thread.
    SearchThread& chooseResultThread(const SearchLimits& limits);
};

extern ThreadPool threadPool;

}  // namespace morrow
