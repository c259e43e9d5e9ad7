// The search threads and the flags that start, stop and steer a search.
//
// The pool owns its threads; element 0 is always the main search thread,
// which runs the time checks and decides when the search ends. Flags that the
// command loop writes while a search runs are atomics, written by exchange.
#pragma once

#include <algorithm>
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

// The pool never keeps more than this many search threads. Each costs about
// 15.5 MB (8.7 MB of ordering tables in its thread object, 6.8 MB of
// position), so a memory limit may allow fewer.
inline constexpr unsigned kMaxSearchThreads = 64;

// The number of search threads a request asks for (THREADS, INFO
// THREAD_NUM): 1 for any count below 1, at most kMaxSearchThreads.
constexpr unsigned searchThreadsFor(std::int64_t requested) {
    return requested < 1 ? 1u : static_cast<unsigned>(std::min<std::int64_t>(requested, kMaxSearchThreads));
}

// Countdown of node visits between two clock readings of the main thread.
inline constexpr int kNodesPerTimeCheck = 1024;

// A Position owned by a search thread, on its own cache lines.
struct AlignedPositionDelete {
    void operator()(Position* pos) const;
};
using OwnedPosition = std::unique_ptr<Position, AlignedPositionDelete>;

// An empty width x height board with 64-byte alignment.
OwnedPosition newOwnedPosition(int width, int height);

// Move-ordering tables are indexed by move & kStoneIndexMask: the square and the X bit.
inline constexpr int kOrderingTableSize = kStoneIndexCount;

// One pool thread. It is parked (waiting on its condition) except between
// wakeForSearch and the end of its search. The constructor returns at once:
// the new thread makes its position and clears its tables itself, so that
// many threads set up side by side and nobody waits for their memory; it
// then parks, and is ready. The destructor ends and joins it.
class SearchThread {
public:
    // A thread of a pool of more than eight is placed on one NUMA node of
    // the machine (placeSearchThread) before it sets up, so that its memory
    // is that node's; a thread the pool keeps when it grows past eight places
    // itself before its next search.
    explicit SearchThread(unsigned index, bool placed = false);
    virtual ~SearchThread();

    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    // Iterative deepening over rootMoves on this thread's position.
    virtual void search();

    // Makes the parked thread run search() once.
    void wakeForSearch();
    // Returns once the thread has finished its search (or its set-up) and
    // is parked again.
    void waitUntilIdle();
    // The thread has set up its position and tables.
    bool ready() const { return setUp.load(std::memory_order_acquire); }
    // The thread, not placed yet, places itself before its next search.
    void requestPlacement() { placementAsked.store(true); }
    // Tells the thread to end once it is parked (the destructor joins it).
    void requestExit();

    unsigned index;  // creation order; 0 for the main thread
    int lineIndex = 0;
    int deepestPly = 0;  // also the selective depth the reports show
    OwnedPosition position;  // this thread's copy of the root position; made by the thread itself
    std::vector<RootMove> rootMoves;
    int iterationDepth = 0;
    int finishedDepth = 0;  // depth of the last iteration the thread completed

    // Move-ordering statistics, cleared at the start of every search (and
    // when the thread sets up, so that its first search finds the pages in
    // place).
    std::int16_t history[kOrderingTableSize];
    Move replyMoves[kOrderingTableSize];
    std::int16_t pairHistory[kOrderingTableSize][kOrderingTableSize];

    // Where the move picker generates a list that might not fit its own.
    ScoredMove generatorScratch[kMaxForcingMoves];

private:
    void workerLoop(bool placed);

    std::mutex mutex;  // guards busy and exitRequested
    std::condition_variable condition;  // wakes the parked thread and signals the end of a search
    bool exitRequested = false;
    bool busy = true;
    std::atomic<bool> setUp{false};
    std::atomic<bool> placementAsked{false};
    std::thread nativeThread;
};

class MainSearchThread final : public SearchThread {
public:
    explicit MainSearchThread(bool placed = false) : SearchThread(0, placed) {}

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
    std::atomic<int> deepestIteration{0};  // deepest iteration any thread has completed in this search
    PonderState ponder;
    unsigned multiPV = 1;
    unsigned threadCount = 0;
    const NetworkWeights* evaluation = nullptr;  // the network the searches evaluate with; null: hand-written
    std::vector<std::unique_ptr<SearchThread>> threads;
    // The threads of the running (or last) search: the main thread and the
    // others that had set up when it began.
    std::vector<SearchThread*> searchers;

    // Keeps the main thread and as many further threads as asked for, at
    // most kMaxSearchThreads (a request of 0 keeps one): only threads that
    // are new are made, and only the last ones go. The threads of a pool of
    // more than eight are placed (and stay so).
    void setThreads(unsigned requested, unsigned newMultiPV);

    // Memory of one search thread: its thread object and its position.
    static constexpr std::uint64_t threadBytes() { return sizeof(MainSearchThread) + sizeof(Position); }

    MainSearchThread& mainThread() { return static_cast<MainSearchThread&>(*threads.front()); }

    // Returns once every thread has set up (and no search runs): for those
    // who want all threads in the next search, such as the benchmark.
    void waitUntilSetUp();

    // Waits for the previous search (and for the main thread's set-up),
    // gives the main thread and every other thread that has set up its own
    // copy of the root position and the root moves (the candidates the filter
    // leaves), and wakes the main thread; returns at once. A thread still
    // setting up joins the searches that begin after it is ready. listener
    // is null for searches that tell nobody.
    void beginSearch(const Position& root, const SearchLimits& limits, SearchListener* listener,
                     const RootMoveFilter& filter, bool ponderSearch);

    // Nodes of the searchers' positions, the stones replayed into them included.
    std::uint64_t nodesSearched() const;

    // The thread whose first root move is played. With several searchers and
    // a single line they vote, or under a depth limit the one that finished
    // the deepest iteration is taken; otherwise the main thread.
    SearchThread& chooseResultThread(const SearchLimits& limits);
};

extern ThreadPool threadPool;

}  // namespace morrow
