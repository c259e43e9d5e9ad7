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
#include "search/root_move.h"
#include "search/root_moves.h"

namespace morrow {

class SearchListener;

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
    // waits out a ponder or infinite search, picks the result and hands it
    // to the listener.
    void search() override;

    int callsUntilCheck = kNodesPerTimeCheck;
    SearchListener* listener = nullptr;  // told what the search finds; null for searches nobody watches
    Move chosenMove = kNoMove;           // the move the last search chose, when it is a square of the board

    // Root-search state carried through the iterations of one search.
    bool rootFailLow = false;
    double bestMoveShifts = 0.0;
    Value previousScore = 0;
    double previousTimeShrink = 1.0;
    int bestMoveSinceDepth = 0;  // depth at which the current best root move became best
};

// A ponder search thinks on the opponent's time about the reply the engine
// expects. The command loop starts it, confirms it when the expected reply
// comes (it then goes on as the search of that turn) or ends it; the search
// reads the flags at its time checks.
struct PonderState {
    std::atomic<bool> active{false};           // the running search is a ponder search, not yet confirmed
    std::atomic<bool> stopAfterPonder{false};  // its time ran out: it stops once confirmed
    Move predictedReply = kNoMove;             // the opponent stone it thinks about; command loop only
};

struct ThreadPool {
    std::atomic<bool> stop{false};
    PonderState ponder;
    unsigned multiPV = 1;
    unsigned threadCount = 0;
    std::vector<std::unique_ptr<SearchThread>> threads;

    // Replaces every thread by a new main thread and, up to the cap, further
    // plain threads; any request of at least 1 keeps one thread here.
    void setThreads(unsigned requested, unsigned newMultiPV);

    MainSearchThread& mainThread() { return static_cast<MainSearchThread&>(*threads.front()); }

    // Waits for the previous search, gives every thread its own copy of the
    // root position and the root moves (the candidates the filter leaves),
    // and wakes the main thread; returns at once. listener is null for
    // searches that tell nobody.
    void beginSearch(const Position& root, const SearchLimits& limits, SearchListener* listener,
                     const RootMoveFilter& filter, bool ponderSearch);

    // Nodes of every thread's position, the stones replayed into them included.
    std::uint64_t nodesSearched() const;

    // The thread whose first root move is played: with several threads, a
    // single line and no depth limit they vote; otherwise the main thread.
    SearchThread& chooseResultThread(const SearchLimits& limits);
};

extern ThreadPool threadPool;

}  // namespace morrow
