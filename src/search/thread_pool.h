// The search threads and the flags that start, stop and steer a search.
//
// The pool owns its threads, and each thread its worker; element 0 is
// always the main search thread, whose worker runs the time checks and
// decides when the search ends. Flags that the
// command loop writes while a search runs are atomics, written by exchange.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "board/position.h"
#include "board/types.h"
#include "engine/search_limits.h"
#include "search/root_moves.h"
#include "search/search_worker.h"

namespace morrow {

// The pool never keeps more than this many search threads. Each costs about
// 15.5 MB (8.7 MB of ordering tables in its worker, 6.8 MB of position), so
// a memory limit may allow fewer.
inline constexpr unsigned kMaxSearchThreads = 64;

// The number of search threads a request asks for (THREADS, INFO
// THREAD_NUM): 1 for any count below 1, at most kMaxSearchThreads.
constexpr unsigned searchThreadsFor(std::int64_t requested) {
    return requested < 1 ? 1u : static_cast<unsigned>(std::min<std::int64_t>(requested, kMaxSearchThreads));
}

// One operating-system thread of the pool and the worker it runs. It is
// parked (waiting on its condition) except between wakeForSearch and the
// end of its task. The constructor returns at once: the new thread makes its
// worker itself, so that many threads set up side by side and nobody waits
// for their memory; it then parks, and is ready. The destructor ends and
// joins it.
class SearchThread {
public:
    // What the thread runs on its worker each time it is woken.
    using Task = std::function<void(SearchWorker&)>;

    // A thread of a pool of more than eight is placed on one NUMA node of
    // the machine (placeSearchThread) before it sets up, so that its memory
    // is that node's; a thread the pool keeps when it grows past eight places
    // itself before its next search.
    SearchThread(unsigned threadIndex, Task threadTask, bool placed = false);
    ~SearchThread();

    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    // Makes the parked thread run its task once.
    void wakeForSearch();
    // Returns once the thread has finished its task (or its set-up) and is
    // parked again.
    void waitUntilIdle();
    // The thread has made its worker.
    bool ready() const { return setUp.load(std::memory_order_acquire); }
    // The thread, not placed yet, places itself before its next search.
    void requestPlacement() { placementAsked.store(true); }
    // Tells the thread to end once it is parked (the destructor joins it).
    void requestExit();

    // The thread's worker, once it is ready.
    SearchWorker& worker() const { return *ownWorker; }

private:
    void run(bool placed);

    const unsigned index;  // creation order; 0 for the main thread
    const Task task;
    std::unique_ptr<SearchWorker> ownWorker;  // made by the thread itself
    std::mutex mutex;  // guards busy and exitRequested
    std::condition_variable condition;  // wakes the parked thread and signals the end of a search
    bool exitRequested = false;
    bool busy = true;
    std::atomic<bool> setUp{false};
    std::atomic<bool> placementAsked{false};
    std::thread nativeThread;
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
    unsigned threadCount = 0;
    const NetworkWeights* evaluation = nullptr;  // the network the searches evaluate with; null: hand-written
    std::vector<std::unique_ptr<SearchThread>> threads;
    // The workers of the running (or last) search: the main worker and those
    // of the other threads that had set up when it began.
    std::vector<SearchWorker*> searchers;

    // Keeps the main thread and as many further threads as asked for, at
    // most kMaxSearchThreads (a request of 0 keeps one): only threads that
    // are new are made, and only the last ones go. The threads of a pool of
    // more than eight are placed (and stay so).
    void setThreads(unsigned requested);

    // Memory of one search thread: its worker and the worker's position.
    static constexpr std::uint64_t threadBytes() { return sizeof(MainSearchWorker) + sizeof(Position); }

    SearchThread& mainThread() { return *threads.front(); }
    MainSearchWorker& mainWorker() { return static_cast<MainSearchWorker&>(threads.front()->worker()); }

    // Wakes the threads of the searchers other than the main one, and waits
    // until they have finished.
    void wakeHelpers();
    void waitForHelpers();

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

    // The worker whose first root move is played. With several searchers and
    // a single line they vote, or under a depth limit the one that finished
    // the deepest iteration is taken; otherwise the main worker.
    SearchWorker& chooseResultWorker(const SearchLimits& limits);
};

extern ThreadPool threadPool;

}  // namespace morrow
