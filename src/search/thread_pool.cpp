#include "search/thread_pool.h"

#include <utility>

#include "platform/thread_placement.h"
#include "search/iterative_deepening.h"
#include "search/think.h"

namespace morrow {

SearchThread::SearchThread(unsigned threadIndex, SearchContext& context, Task threadTask, bool placed)
    : index(threadIndex), task(std::move(threadTask)) {
    nativeThread = std::thread(&SearchThread::run, this, std::ref(context), placed);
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

void SearchThread::run(SearchContext& context, bool placed) {
    if (placed) placeSearchThread(index);
    placed = true;
    ownWorker = makeSearchWorker(index, context);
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

namespace {

// What the pool's threads run: the think of a move on the main worker, the
// iterative deepening on the others.
void runSearch(SearchWorker& worker, ThreadPool& pool) {
    if (worker.index == 0) {
        think(static_cast<MainSearchWorker&>(worker), pool);
    } else {
        iterativeDeepening(worker);
    }
}

}  // namespace

void ThreadPool::setThreads(unsigned requested) {
    const unsigned wanted = std::clamp(requested, 1u, kMaxSearchThreads);
    // Only a pool this large can span processor groups: the threads it
    // keeps are placed before their next search, the new ones at once.
    const bool placed = wanted > 8;
    context.searchers.clear();
    // The threads that go end side by side; the last made goes first.
    for (std::size_t i = wanted; i < threads.size(); ++i) threads[i]->requestExit();
    while (threads.size() > wanted) threads.pop_back();
    if (placed)
        for (const auto& thread : threads) thread->requestPlacement();
    const SearchThread::Task task = [this](SearchWorker& worker) { runSearch(worker, *this); };
    while (threads.size() < wanted)
        threads.push_back(std::make_unique<SearchThread>(static_cast<unsigned>(threads.size()), context, task, placed));
}

std::vector<SearchWorker*> ThreadPool::readyWorkers() const {
    std::vector<SearchWorker*> workers;
    for (const auto& thread : threads)
        if (thread->ready()) workers.push_back(&thread->worker());
    return workers;
}

void ThreadPool::wakeHelpers() {
    for (std::size_t i = 1; i < context.searchers.size(); ++i) threads[context.searchers[i]->index]->wakeForSearch();
}

void ThreadPool::waitForHelpers() {
    for (std::size_t i = 1; i < context.searchers.size(); ++i) threads[context.searchers[i]->index]->waitUntilIdle();
}

void ThreadPool::waitUntilSetUp() {
    for (const auto& thread : threads) thread->waitUntilIdle();
}

}  // namespace morrow
