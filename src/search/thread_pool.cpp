#include "search/thread_pool.h"

#include <algorithm>
#include <utility>

#include "engine/memory_budget.h"
#include "engine/transposition_table.h"
#include "platform/thread_placement.h"
#include "search/iterative_deepening.h"
#include "search/search_parameters.h"
#include "search/think.h"

namespace morrow {

ThreadPool threadPool;

namespace {

// What the pool's threads run: the think of a move on the main worker, the
// iterative deepening on the others.
void runSearch(SearchWorker& worker) {
    if (worker.index == 0) {
        think(static_cast<MainSearchWorker&>(worker));
    } else {
        iterativeDeepening(worker);
    }
}

}  // namespace

SearchThread::SearchThread(unsigned threadIndex, Task threadTask, bool placed)
    : index(threadIndex), task(std::move(threadTask)) {
    nativeThread = std::thread(&SearchThread::run, this, placed);
}

SearchThread::~SearchThread() {
    requestExit();
    nativeThread.join();
}

void SearchThread::requestExit() {
    std::lock_guard lock(mutex);
    exitRequested = true;
    condition.notify_all();
}

void SearchThread::run(bool placed) {
    if (placed) placeSearchThread(index);
    placed = true;
    ownWorker = makeSearchWorker(index);
    setUp.store(true, std::memory_order_release);
    for (;;) {
        std::unique_lock lock(mutex);
        busy = false;
        while (!exitRequested) {
            // One condition serves both directions, so every signal goes to
            // all waiters: the parked thread and anyone in waitUntilIdle.
            condition.notify_all();
            condition.wait(lock);
            if (busy) break;
        }
        if (exitRequested) return;
        lock.unlock();
        if (placementAsked.exchange(false) && !placed) {
            placeSearchThread(index);
            placed = true;
        }
        task(*ownWorker);
    }
}

void SearchThread::wakeForSearch() {
    std::lock_guard lock(mutex);
    busy = true;
    condition.notify_all();
}

void SearchThread::waitUntilIdle() {
    std::unique_lock lock(mutex);
    condition.wait(lock, [this] { return !busy; });
}

void ThreadPool::setThreads(unsigned requested) {
    const unsigned wanted = std::clamp(requested, 1u, kMaxSearchThreads);
    // Only a pool this large can span processor groups: the threads it
    // keeps are placed before their next search, the new ones at once.
    const bool placed = wanted > 8;
    searchers.clear();
    // The threads that go end side by side; the last made goes first.
    for (std::size_t i = wanted; i < threads.size(); ++i) threads[i]->requestExit();
    while (threads.size() > wanted) threads.pop_back();
    if (placed)
        for (const auto& thread : threads) thread->requestPlacement();
    while (threads.size() < wanted)
        threads.push_back(std::make_unique<SearchThread>(static_cast<unsigned>(threads.size()), runSearch, placed));
    threadCount = wanted;
    // Plain threads are no bigger than the main one.
    setMemoryUse(MemoryUse::SearchThreads, threadCount * threadBytes());
}

void ThreadPool::beginSearch(const Position& root, const SearchLimits& limits, SearchListener* listener,
                             const RootMoveFilter& filter, bool ponderSearch) {
    mainThread().waitUntilIdle();
    MainSearchWorker& main = mainWorker();
    // A table a resize has made ready in the meantime serves from this search on.
    transpositionTable.adoptResizedTable();
    main.callsUntilCheck = kNodesPerTimeCheck;
    main.listener = listener;
    ponder.active.exchange(ponderSearch);
    ponder.stopAfterPonder.exchange(false);
    stop.exchange(false);
    deepestIteration.store(0);
    searchLimits = limits;

    searchers.clear();
    for (const auto& thread : threads)
        if (thread->ready()) searchers.push_back(&thread->worker());

    // A Position holds the largest board whatever its size, and the copy
    // starts by resetting it to the root's size: no thread ever needs a new
    // one, which would cost the turn the time to allocate and clear it.
    for (SearchWorker* worker : searchers) {
        useNetwork(*worker->position, evaluation);
        copyPosition(*worker->position, root);
    }
    const std::vector<RootMove> rootMoves = buildRootMoves(*main.position, limits, filter);
    for (SearchWorker* worker : searchers) {
        worker->deepestPly = 0;
        worker->iterationDepth = 0;
        worker->finishedDepth = 0;
        worker->rootMoves = rootMoves;
    }
    mainThread().wakeForSearch();
}

void ThreadPool::wakeHelpers() {
    for (std::size_t i = 1; i < searchers.size(); ++i) threads[searchers[i]->index]->wakeForSearch();
}

void ThreadPool::waitForHelpers() {
    for (std::size_t i = 1; i < searchers.size(); ++i) threads[searchers[i]->index]->waitUntilIdle();
}

void ThreadPool::waitUntilSetUp() {
    for (const auto& thread : threads) thread->waitUntilIdle();
}

std::uint64_t ThreadPool::nodesSearched() const {
    std::uint64_t sum = 0;
    for (const SearchWorker* worker : searchers) sum += worker->position->nodeCount.load(std::memory_order_relaxed);
    return sum;
}

SearchWorker& ThreadPool::chooseResultWorker(const SearchLimits& limits) {
    SearchWorker& main = *searchers.front();
    if (limits.multiPV != 1 || searchers.size() < 2 || main.rootMoves.front().pv.front() == kNoMove) return main;
    if (limits.depthLimit != 0) {
        // The search ended when a worker finished the depth asked for: the
        // deepest finished worker, the main one on a tie.
        SearchWorker* deepest = &main;
        for (SearchWorker* worker : searchers)
            if (worker->finishedDepth > deepest->finishedDepth) deepest = worker;
        return *deepest;
    }

    // Every worker votes for its first move with its score above the lowest
    // and with the depth it finished; ties go to the higher score.
    Value minScore = kValueInfinite;
    for (const SearchWorker* worker : searchers) minScore = std::min(minScore, worker->rootMoves.front().score);
    static constexpr int kVoteSquares = 1024;
    std::int64_t votes[kVoteSquares] = {};
    auto square = [](const SearchWorker& w) { return moveSquare(w.rootMoves.front().pv.front()); };
    for (const SearchWorker* worker : searchers) {
        const std::int64_t margin = std::int64_t{worker->rootMoves.front().score} - minScore + 1;
        votes[square(*worker)] += margin * margin * worker->finishedDepth + kThreadVoteBase;
    }
    SearchWorker* best = &main;
    for (SearchWorker* worker : searchers) {
        const std::int64_t theirs = votes[square(*worker)];
        const std::int64_t ours = votes[square(*best)];
        if (theirs > ours || (theirs == ours && worker->rootMoves.front().score > best->rootMoves.front().score))
            best = worker;
    }
    return *best;
}

}  // namespace morrow
