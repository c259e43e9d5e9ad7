// The search threads of one engine.
//
// The pool owns its threads, and each thread its worker; element 0 is
// always the main search thread, whose worker runs the time checks and
// decides when the search ends. Only the search engine and the search's
// own code use it.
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
#include "search/search_context.h"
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
    SearchThread(unsigned threadIndex, SearchContext& context, Task threadTask, bool placed = false);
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
    void run(SearchContext& context, bool placed);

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

class ThreadPool {
public:
    // No thread until setThreads; the threads' workers share the context.
    explicit ThreadPool(SearchContext& sharedContext) : context(sharedContext) {}
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Keeps the main thread and as many further threads as asked for, at
    // most kMaxSearchThreads (a request of 0 keeps one): only threads that
    // are new are made, and only the last ones go. The threads of a pool of
    // more than eight are placed (and stay so). Forgets the searchers of the
    // last search.
    void setThreads(unsigned requested);
    unsigned threadCount() const { return static_cast<unsigned>(threads.size()); }

    // Memory of one search thread: its worker and the worker's position.
    static constexpr std::uint64_t threadBytes() { return sizeof(MainSearchWorker) + sizeof(Position); }

    SearchThread& mainThread() { return *threads.front(); }
    SearchThread& thread(unsigned i) { return *threads[i]; }
    // The main worker, once the main thread is ready.
    MainSearchWorker& mainWorker() { return static_cast<MainSearchWorker&>(threads.front()->worker()); }

    // The workers of the threads that have set up, the main worker first.
    std::vector<SearchWorker*> readyWorkers() const;

    // Wakes the threads of the context's searchers other than the main one;
    // waits until they have finished.
    void wakeHelpers();
    void waitForHelpers();

    // Returns once every thread has set up and no search runs.
    void waitUntilSetUp();

private:
    SearchContext& context;
    std::vector<std::unique_ptr<SearchThread>> threads;
};

}  // namespace morrow
