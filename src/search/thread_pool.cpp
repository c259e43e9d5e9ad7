#include "search/thread_pool.h"

#include <algorithm>
#include <new>

#include "engine/memory_budget.h"
#include "engine/transposition_table.h"
#include "platform/thread_placement.h"
#include "search/move_ordering.h"
#include "search/search_parameters.h"

namespace morrow {

ThreadPool threadPool;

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

SearchThread::SearchThread(unsigned index, bool placed) : index(index) {
    nativeThread = std::thread(&SearchThread::workerLoop, this, placed);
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

void SearchThread::workerLoop(bool placed) {
    if (placed) placeSearchThread(index);
    placed = true;
    position = newOwnedPosition(kMaxBoardSize, kMaxBoardSize);
    clearOrderingTables(*this);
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
    if (threads.empty()) threads.push_back(std::make_unique<MainSearchThread>(placed));
    while (threads.size() < wanted)
        threads.push_back(std::make_unique<SearchThread>(static_cast<unsigned>(threads.size()), placed));
    threadCount = wanted;
    multiPV = newMultiPV;
    // Plain threads are no bigger than the main one.
    setMemoryUse(MemoryUse::SearchThreads, threadCount * threadBytes());
}

void ThreadPool::beginSearch(const Position& root, const SearchLimits& limits, SearchListener* listener,
                             const RootMoveFilter& filter, bool ponderSearch) {
    MainSearchThread& main = mainThread();
    main.waitUntilIdle();
    // A table a resize has made ready in the meantime serves from this search on.
    transpositionTable.adoptResizedTable();
    main.callsUntilCheck = kNodesPerTimeCheck;
    main.listener = listener;
    main.chosenMove = kNoMove;
    ponder.active.exchange(ponderSearch);
    ponder.stopAfterPonder.exchange(false);
    stop.exchange(false);
    deepestIteration.store(0);
    searchLimits = limits;

    searchers.clear();
    for (const auto& thread : threads)
        if (thread->ready()) searchers.push_back(thread.get());

    // A Position holds the largest board whatever its size, and the copy
    // starts by resetting it to the root's size: no thread ever needs a new
    // one, which would cost the turn the time to allocate and clear it.
    for (SearchThread* thread : searchers) {
        useNetwork(*thread->position, evaluation);
        copyPosition(*thread->position, root);
    }
    const std::vector<RootMove> rootMoves = buildRootMoves(*main.position, limits, filter);
    for (SearchThread* thread : searchers) {
        thread->deepestPly = 0;
        thread->iterationDepth = 0;
        thread->finishedDepth = 0;
        thread->rootMoves = rootMoves;
    }
    main.wakeForSearch();
}

void ThreadPool::waitUntilSetUp() {
    for (const auto& thread : threads) thread->waitUntilIdle();
}

std::uint64_t ThreadPool::nodesSearched() const {
    std::uint64_t sum = 0;
    for (const SearchThread* thread : searchers) sum += thread->position->nodeCount.load(std::memory_order_relaxed);
    return sum;
}

SearchThread& ThreadPool::chooseResultThread(const SearchLimits& limits) {
    SearchThread& main = mainThread();
    if (multiPV != 1 || searchers.size() < 2 || main.rootMoves.front().pv.front() == kNoMove) return main;
    if (limits.depthLimit != 0) {
        // The search ended when a thread finished the depth asked for: the
        // deepest finished thread, the main thread on a tie.
        SearchThread* deepest = &main;
        for (SearchThread* thread : searchers)
            if (thread->finishedDepth > deepest->finishedDepth) deepest = thread;
        return *deepest;
    }

    // Every thread votes for its first move with its score above the lowest
    // and with the depth it finished; ties go to the higher score.
    Value minScore = kValueInfinite;
    for (const SearchThread* thread : searchers) minScore = std::min(minScore, thread->rootMoves.front().score);
    static constexpr int kVoteSquares = 1024;
    std::int64_t votes[kVoteSquares] = {};
    auto square = [](const SearchThread& t) { return moveSquare(t.rootMoves.front().pv.front()); };
    for (const SearchThread* thread : searchers) {
        const std::int64_t margin = std::int64_t{thread->rootMoves.front().score} - minScore + 1;
        votes[square(*thread)] += margin * margin * thread->finishedDepth + kThreadVoteBase;
    }
    SearchThread* best = &main;
    for (SearchThread* thread : searchers) {
        const std::int64_t theirs = votes[square(*thread)];
        const std::int64_t ours = votes[square(*best)];
        if (theirs > ours || (theirs == ours && thread->rootMoves.front().score > best->rootMoves.front().score))
            best = thread;
    }
    return *best;
}

}  // namespace morrow
