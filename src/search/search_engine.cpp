/*
 * Runs one search at a time over a context shared with the worker threads. beginSearch prepares
 * flags, limits, root copies and root moves on the calling thread, then wakes the main thread;
 * stop and ponderHit reach a running search only through atomic flags. The threads' share of
 * memory stays registered in the accounts, so fitToMemory can work out what another thread count
 * would cost before making any, and give the rest to the table.
 */
#include "search/search_engine.h"

#include <algorithm>
#include <vector>

#include "board/board_tables.h"
#include "search/search_tables.h"

namespace morrow {

namespace {

constexpr std::uint64_t kSmallestTableBytes = kMinClusterCount * sizeof(TTCluster);

}  // namespace

SearchEngine::SearchEngine(unsigned threads) : pool(context) {
    memory.setUse(MemoryUse::ProgramRuntime, kProgramRuntimeBytes);
    buildSearchTables(context.tables, kDefaultCaution);
    initBoardTables();
    requestedThreads = searchThreadsFor(threads);
    makeThreads(requestedThreads);
    pool.waitUntilSetUp();
    context.table.resize(kStartupHashBytes);
    context.table.finishResize();
}

SearchEngine::~SearchEngine() {
    // The stop must come before the wait, which could otherwise last as long as the search's own
    // limits allow.
    stop();
    waitForSearch();
    context.table.abandonResize();
}

void SearchEngine::beginSearch(const Position& root, const SearchLimits& limits, SearchListener* listener,
                               const RootMoveFilter& filter, bool ponder) {
    SearchThread& mainThread = pool.mainThread();
    mainThread.waitUntilIdle();
    MainSearchWorker& main = pool.mainWorker();
    // A table a resize has made ready in the meantime serves from this search on.
    context.table.adoptResizedTable();
    main.callsUntilCheck = kNodesPerTimeCheck;
    main.listener = listener;
    context.ponder.active.exchange(ponder);
    context.ponder.stopAfterPonder.exchange(false);
    // Cleared only after the wait for the idle thread: any sooner, a previous search told to stop
    // could run on.
    context.stop.exchange(false);
    context.deepestIteration.store(0);
    context.limits = limits;
    context.searchers = pool.readyWorkers();

    // A Position holds the largest board whatever its size, and the copy
    // starts by resetting it to the root's size: no worker ever needs a new
    // one, which would cost the turn the time to allocate and clear it.
    for (SearchWorker* worker : context.searchers) {
        // A change made through useEvaluation reaches the workers' positions here, at the next
        // search.
        useNetwork(*worker->position, evaluation);
        copyPosition(*worker->position, root);
    }
    // Built once, on the main worker's copy, because the filter may play and take back moves while
    // the caller's root is const.
    const std::vector<RootMove> rootMoves = buildRootMoves(*main.position, limits, filter);
    for (SearchWorker* worker : context.searchers) {
        worker->deepestPly = 0;
        worker->iterationDepth = 0;
        worker->finishedDepth = 0;
        worker->rootMoves = rootMoves;
    }
    main.initialRootMoves = rootMoves;
    // Everything the search reads must be in place before this wake, since it then runs on another
    // thread.
    mainThread.wakeForSearch();
}

const SearchResult& SearchEngine::search(const Position& root, const SearchLimits& limits,
                                         const RootMoveFilter& filter) {
    beginSearch(root, limits, nullptr, filter);
    waitForSearch();
    return pool.mainWorker().result;
}

void SearchEngine::stop() { context.stop.exchange(true); }

bool SearchEngine::pondering() const { return context.ponder.active.load(); }

void SearchEngine::ponderHit() { context.ponder.active.exchange(false); }

void SearchEngine::waitForSearch() { pool.mainThread().waitUntilIdle(); }

void SearchEngine::setCaution(int caution) { buildSearchTables(context.tables, caution); }

void SearchEngine::clearTable() { context.table.clear(); }

void SearchEngine::abandonTableResize() { context.table.abandonResize(); }

void SearchEngine::makeThreads(unsigned threads) {
    pool.setThreads(threads);
    // Plain workers are no bigger than the main one.
    memory.setUse(MemoryUse::SearchThreads, std::uint64_t{pool.threadCount()} * ThreadPool::threadBytes());
}

std::uint64_t SearchEngine::memoryWithThreads(unsigned threads) const {
    // Swaps the registered share of the present threads for that of the count asked: with 4
    // running, asking for 1 gives the total less three threads.
    return memory.total() - std::uint64_t{pool.threadCount()} * ThreadPool::threadBytes() +
           std::uint64_t{threads} * ThreadPool::threadBytes();
}

bool SearchEngine::setMemoryLimit(std::uint64_t limitBytes) {
    // The limit is kept even when the answer is false.
    memoryLimit = limitBytes;
    return limitBytes >= memoryWithoutTable() + kSmallestTableBytes;
}

bool SearchEngine::fitToMemory(bool threadsAsked) {
    unsigned threads = requestedThreads;
    // With 20 units fixed, 10 per thread, a smallest table of 5 and a limit of 70, 8 requested
    // threads drop to 4 (65 fits, 75 does not), which leaves room for 10. One thread always
    // remains.
    if (memoryLimit != 0)
        while (threads > 1 && memoryWithThreads(threads) + kSmallestTableBytes > memoryLimit) --threads;
    const std::uint64_t others = memoryWithThreads(threads);
    // The unsigned difference would wrap to a huge budget if the others alone passed the limit.
    const std::uint64_t room = memoryLimit > others ? memoryLimit - others : 0;
    // The new table gets its memory while the threads set up.
    if (memoryLimit != 0) context.table.giveBackAbove(room);
    const bool remade = threadsAsked || threads != pool.threadCount();
    if (remade) makeThreads(threads);
    if (memoryLimit != 0) context.table.resize(room);
    return remade;
}

std::uint64_t SearchEngine::tableBudget(std::uint64_t bytes) const {
    return memoryLimit != 0 ? std::min(bytes, memory.tableRoomUnder(memoryLimit)) : bytes;
}

bool SearchEngine::resizeTable(std::uint64_t budgetBytes) {
    context.table.resize(budgetBytes);
    return context.table.clusters() == clusterCountForBudget(budgetBytes);
}

}  // namespace morrow
