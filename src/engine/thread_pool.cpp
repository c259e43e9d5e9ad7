#include "engine/thread_pool.h"

#include <algorithm>
#include <new>

#include "engine/memory_budget.h"
#include "platform/thread_placement.h"

namespace morrow {

ThreadPool threadPool;
SearchLimits searchLimits;

namespace {

constexpr std::align_val_t kPositionAlignment{64};

}  // namespace

void AlignedPositionDelete::operator()(Position* pos) const {
    pos->~Position();
    ::operator delete(pos, kPositionAlignment);
}

OwnedPosition newOwnedPosition(int width, int height) {
    OwnedPosition pos(new (kPositionAlignment) Position());
    resetPosition(*pos, width, height);
    return pos;
}

SearchThread::SearchThread(unsigned index, bool placed)
    : index(index), position(newOwnedPosition(kMaxBoardSize, kMaxBoardSize)), history{}, replyMoves{}, pairHistory{} {
    std::unique_lock lock(mutex);
    busy = true;
    nativeThread = std::thread(&SearchThread::workerLoop, this, placed);
    condition.wait(lock, [this] { return !busy; });
}

SearchThread::~SearchThread() {
    {
        std::lock_guard lock(mutex);
        exitRequested = true;
        condition.notify_all();
    }
    nativeThread.join();
}

void SearchThread::workerLoop(bool placed) {
    if (placed) placeSearchThread(index);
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
        search();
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

void ThreadPool::setThreads(unsigned requested, unsigned newMultiPV) {
    while (!threads.empty()) threads.pop_back();  // the last created goes first
    threadCount = 0;
    const unsigned wanted = std::min(requested, kMaxSearchThreads);
    // Only a pool this large can span processor groups.
    const bool placed = wanted > 8;
    threads.push_back(std::make_unique<MainSearchThread>(placed));
    ++threadCount;
    while (threadCount < wanted) {
        threads.push_back(std::make_unique<SearchThread>(threadCount, placed));
        ++threadCount;
    }
    multiPV = newMultiPV;
    // Plain threads are no bigger than the main one.
    setMemoryUse(MemoryUse::SearchThreads, threadCount * threadBytes());
}

void ThreadPool::beginSearch(const Position& root, const SearchLimits& limits, SearchListener* listener,
                             const RootMoveFilter& filter, bool ponderSearch) {
    MainSearchThread& main = mainThread();
    main.waitUntilIdle();
    main.callsUntilCheck = kNodesPerTimeCheck;
    main.listener = listener;
    main.chosenMove = kNoMove;
    ponder.active.exchange(ponderSearch);
    ponder.stopAfterPonder.exchange(false);
    stop.exchange(false);
    deepestIteration.store(0);
    searchLimits = limits;

    // A Position holds the largest board whatever its size, and the copy
    // starts by resetting it to the root's size: no thread ever needs a new
    // one, which would cost the turn the time to allocate and clear it.
    for (const auto& thread : threads) copyPosition(*thread->position, root);
    const std::vector<RootMove> rootMoves = buildRootMoves(*main.position, limits, filter);
    for (const auto& thread : threads) {
        thread->deepestPly = 0;
        thread->iterationDepth = 0;
        thread->finishedDepth = 0;
        thread->rootMoves = rootMoves;
    }
    main.wakeForSearch();
}

std::uint64_t ThreadPool::nodesSearched() const {
    std::uint64_t sum = 0;
    for (const auto& thread : threads) sum += thread->position->nodeCount.load(std::memory_order_relaxed);
    return sum;
}

SearchThread& ThreadPool::chooseResultThread(const SearchLimits& limits) {
    SearchThread& main = mainThread();
    if (multiPV != 1 || threads.size() < 2 || main.rootMoves.front().pv.front() == kNoMove) return main;
    if (limits.depthLimit != 0) {
        // The search ended when a thread finished the depth asked for: the
        // deepest finished thread, the main thread on a tie.
        SearchThread* deepest = &main;
        for (const auto& thread : threads)
            if (thread->finishedDepth > deepest->finishedDepth) deepest = thread.get();
        return *deepest;
    }

    // Every thread votes for its first move with its score above the lowest
    // and with the depth it finished; ties go to the higher score.
    Value minScore = kValueInfinite;
    for (const auto& thread : threads) minScore = std::min(minScore, thread->rootMoves.front().score);
    static constexpr int kVoteSquares = 1024;
    std::int64_t votes[kVoteSquares] = {};
    auto square = [](const SearchThread& t) { return moveSquare(t.rootMoves.front().pv.front()); };
    for (const auto& thread : threads) {
        const std::int64_t margin = std::int64_t{thread->rootMoves.front().score} - minScore + 1;
        votes[square(*thread)] += margin * margin * thread->finishedDepth + 200;
    }
    SearchThread* best = &main;
    for (const auto& thread : threads) {
        const std::int64_t theirs = votes[square(*thread)];
        const std::int64_t ours = votes[square(*best)];
        if (theirs > ours || (theirs == ours && thread->rootMoves.front().score > best->rootMoves.front().score))
            best = thread.get();
    }
    return *best;
}

}  // namespace morrow
