// Where the command handlers meet the search engine: starting, stopping and
// pondering, and the changes of what the search runs on, made only while no
// search reads them.
#include "database/root_move_filter.h"
#include "protocol/game_controller.h"
#include "protocol/limits_from_settings.h"
#include "protocol/output.h"

namespace morrow {

// Builds the search limits from the settings and hands the position to the
// main search thread, which prints the move when it is done. The clock runs
// from the moment the command arrived, so that everything done since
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
    engine.beginSearch(*position, limits, this, rootMoveFilter(&positionDatabase), ponder);
}

// The search ends and prints its move.
void GameController::stopSearch() { engine.stop(); }

void GameController::waitForSearch() { engine.waitForSearch(); }

bool GameController::ponderSearchRuns() const { return engine.pondering(); }

// The search stops pondering before it may end, so that it reports its move
// as a normal one.
void GameController::confirmPonderSearch() {
    predictedReply = kNoMove;
    engine.ponderHit();
}

// The changes below replace structures that a running search reads.
// A ponder search lets INFO through; such a change then waits until the
// search has ended.

// Warns at once when the engine needs more than the limit even with one
// thread and the smallest table.
void GameController::limitMemory(std::uint64_t limitBytes) {
    if (!engine.setMemoryLimit(limitBytes))
        sendLine("MESSAGE MAX_MEMORY ", limitBytes, " is below the ", engine.memoryWithoutTable(),
                 " bytes the engine needs without a hash table; the table keeps its smallest size");
    whenSearchIdle([this] { afterResourcesChanged(engine.fitToMemory(false)); });
}

// Replies with the size asked for when the table got it, else with the
// bytes it holds.
void GameController::resizeHashTableOnRequest(std::uint64_t budgetBytes) {
    const std::uint64_t budget = engine.tableBudget(budgetBytes);
    // During a ponder search the resize waits for its end, but the manager
    // gets its answer now: the size asked for.
    if (ponderSearchRuns()) {
        whenSearchIdle([this, budget] { engine.resizeTable(budget); });
        sendLine("MESSAGE INFO HASH_SIZE ", budgetBytes);
        return;
    }
    whenSearchIdle([this, budgetBytes, budget] {
        const bool granted = engine.resizeTable(budget) && budget == budgetBytes;
        sendLine("MESSAGE INFO HASH_SIZE ", granted ? budgetBytes : engine.tableBytes());
    });
}

void GameController::rebuildSearchTables(int caution) {
    whenSearchIdle([this, caution] { engine.setCaution(caution); });
}

void GameController::rebuildSearchThreads(std::int64_t requested) {
    engine.requestThreads(requested);
    whenSearchIdle([this] { afterResourcesChanged(engine.fitToMemory(true)); });
}

// The game goes on under the new rule at once: its stones are replayed on
// the rule's tables. What the hash table learnt under the old rule would
// be wrong under the new one, so it is forgotten.
void GameController::playRule(Rule rule) {
    whenSearchIdle([this, rule] {
        if (position->rule == rule) return;
        changeRule(*position, rule);
        engine.clearTable();
    });
}

// New search threads start a new score trend.
void GameController::afterResourcesChanged(bool threadsRemade) {
    if (threadsRemade) resetScoreTrend();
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
    const Square predicted = moveSquare(predictedReply);
    predictedReply = kNoMove;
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
