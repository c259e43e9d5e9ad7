// Where the command handlers meet the search, its thread pool, the hash
// table and the search tables.
#include <algorithm>

#include "board/board_tables.h"
#include "database/root_move_filter.h"
#include "engine/memory_budget.h"
#include "engine/transposition_table.h"
#include "protocol/game_controller.h"
#include "protocol/limits_from_settings.h"
#include "protocol/output.h"
#include "search/search_tables.h"
#include "search/thread_pool.h"

namespace morrow {

// Builds the search limits from the settings and hands the position to the
// main search thread, which prints the move when it is done. The clock runs
// from the moment the command was taken, so that everything done for it
// counts against the turn.
void GameController::startSearch(bool ponder) {
    const std::int64_t requested = commandTime;
    waitForSearch();
    applyDeferredChanges();
    SearchLimits limits =
        limitsFromSettings(settings, static_cast<int>(position->width), static_cast<int>(position->height), blockList,
                           requested);
    limits.setupStoneCount = static_cast<std::int32_t>(setupStoneCount);
    searchUnderClock = underTimeManagement(limits);
    searchReportsExtended = extendedProtocol;
    // Raised here, before the search thread runs, so that the next command
    // already meets the search-mode gate.
    searching.exchange(true);
    // The database in use decides root moves by what it has proven before.
    threadPool.beginSearch(*position, limits, this, rootMoveFilter(&positionDatabase), ponder);
}

// Raises the pool's stop flag; the search ends and prints its move.
void GameController::stopSearch() { threadPool.stop.exchange(true); }

// Returns once the main search thread is idle.
void GameController::waitForSearch() { threadPool.mainThread().waitUntilIdle(); }

bool GameController::ponderSearchRuns() const { return threadPool.ponder.active.load(); }

// The search stops pondering before it may end, so that it reports its move
// as a normal one.
void GameController::confirmPonderSearch() {
    threadPool.ponder.predictedReply = kNoMove;
    threadPool.ponder.active.exchange(false);
}

// The changes below replace structures that a running search reads.
// A ponder search lets INFO through; such a change then waits until the
// search has ended.
namespace {

constexpr std::uint64_t kSmallestTableBytes = kMinClusterCount * sizeof(TTCluster);

// The engine's own memory were it to keep this many search threads.
std::uint64_t engineBytesWithThreads(unsigned threads) {
    return engineMemoryBytes() - std::uint64_t{threadPool.threadCount} * ThreadPool::threadBytes() +
           std::uint64_t{threads} * ThreadPool::threadBytes();
}

}  // namespace

void GameController::limitMemory(std::uint64_t limitBytes) {
    memoryLimit = limitBytes;
    const std::uint64_t needs = engineBytesWithThreads(1);
    if (limitBytes < needs + kSmallestTableBytes)
        sendLine("MESSAGE MAX_MEMORY ", limitBytes, " is below the ", needs,
                 " bytes the engine needs without a hash table; the table keeps its smallest size");
    whenSearchIdle([this] { fitThreadsToMemory(false, 0); });
}

void GameController::fitThreadsToMemory(bool rebuildThreads, std::uint64_t comingBytes) {
    unsigned threads = requestedThreads;
    if (memoryLimit != 0)
        while (threads > 1 && engineBytesWithThreads(threads) + comingBytes + kSmallestTableBytes > memoryLimit)
            --threads;
    const std::uint64_t others = engineBytesWithThreads(threads) + comingBytes;
    const std::uint64_t room = memoryLimit > others ? memoryLimit - others : 0;
    // The table shrinks before new threads take their memory, and grows only
    // after old ones gave theirs back: together they never pass the limit.
    if (memoryLimit != 0 && room < transpositionTable.bytes()) transpositionTable.resize(room);
    if (rebuildThreads || threads != threadPool.threadCount) {
        threadPool.setThreads(threads, threadPool.multiPV);
        resetScoreTrend();
    }
    if (memoryLimit != 0) transpositionTable.resize(room);
}

void GameController::resizeHashTableOnRequest(std::uint64_t budgetBytes) {
    const std::uint64_t budget =
        memoryLimit != 0 ? std::min(budgetBytes, tableRoomUnderLimit(memoryLimit)) : budgetBytes;
    // During a ponder search the resize waits for its end, but the manager
    // gets its answer now: the size asked for.
    if (ponderSearchRuns()) {
        whenSearchIdle([budget] { transpositionTable.resize(budget); });
        sendLine("MESSAGE INFO HASH_SIZE ", budgetBytes);
        return;
    }
    whenSearchIdle([budgetBytes, budget] {
        transpositionTable.resize(budget);
        // The size asked for when the table got it, else the bytes it holds.
        const bool granted = budget == budgetBytes && transpositionTable.clusters() == clusterCountForBudget(budget);
        sendLine("MESSAGE INFO HASH_SIZE ", granted ? budgetBytes : transpositionTable.bytes());
    });
}

void GameController::rebuildSearchTables(int caution) {
    whenSearchIdle([caution] { buildSearchTables(caution); });
}

void GameController::rebuildSearchThreads(std::int64_t requested) {
    requestedThreads = searchThreadsFor(requested);
    whenSearchIdle([this] { fitThreadsToMemory(true, 0); });
}

// The game goes on under the new rule at once: its stones are replayed on
// the rule's tables. What the hash table learnt under the old rule would
// be wrong under the new one, so it is forgotten.
void GameController::playRule(Rule rule) {
    whenSearchIdle([this, rule] {
        if (position->rule == rule) return;
        // The first game under a rule builds its tables (renju's, which
        // depend on the colour of black, for both colours: the first stone
        // of a game names black while the clock runs). Under a memory limit
        // the hash table, and when that is not enough threads, give up
        // their room first.
        if (const std::uint64_t tables = unbuiltTableBytes(rule); memoryLimit != 0 && tables != 0)
            fitThreadsToMemory(false, tables);
        changeRule(*position, rule);
        if (rule == Rule::Renju)
            for (const Color black : {Color::X, Color::O}) patternTablesFor(Rule::Renju, black);
        transpositionTable.clear();
    });
}

void GameController::setBlack(std::uint32_t colorBits) {
    const std::uint64_t engineBytes = engineMemoryBytes();
    setBlackColor(*position, colorBits);
    keepWithinMemoryLimit(engineBytes);
}

void GameController::keepWithinMemoryLimit(std::uint64_t engineBytesBefore) {
    if (memoryLimit != 0 && engineMemoryBytes() != engineBytesBefore) fitThreadsToMemory(false, 0);
}

void GameController::whenSearchIdle(std::function<void()> change) {
    if (ponderSearchRuns()) {
        deferredChanges.push_back(std::move(change));
        return;
    }
    waitForSearch();
    change();
}

// The search is told to stop and waited for: the command that interrupted it
// then finds the position, the table and the threads to itself. The predicted
// reply was never played, so its stone leaves the board with the search;
// left there, it would be the last stone a TAKEBACK finds and a phantom in
// every position a later command keeps (PLAY, YXBOARD, YXNBEST and others).
void GameController::endPonderSearch() {
    const Square predicted = moveSquare(threadPool.ponder.predictedReply);
    threadPool.ponder.predictedReply = kNoMove;
    stopSearch();
    waitForSearch();
    takeBack(squareX(predicted), squareY(predicted), kColorBitsO);
    applyDeferredChanges();
}

void GameController::applyDeferredChanges() {
    for (const auto& change : deferredChanges) change();
    deferredChanges.clear();
}

}  // namespace morrow
