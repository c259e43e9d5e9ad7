// Where the command handlers meet the search, its thread pool, the hash
// table and the search tables.
#include "engine/search_limits.h"
#include "engine/thread_pool.h"
#include "engine/time_manager.h"
#include "engine/transposition_table.h"
#include "protocol/game_controller.h"
#include "search/search_tables.h"

namespace morrow {

// Builds the search limits from the settings and hands the position to the
// main search thread, which prints the move when it is done. The clock runs
// from the moment the command was taken, so that everything done for it
// counts against the turn.
void GameController::startSearch(bool ponder) {
    const std::int64_t requested = commandTime;
    waitForSearch();
    applyDeferredChanges();
    const SearchLimits limits =
        limitsFromSettings(settings, static_cast<int>(position->width), static_cast<int>(position->height), blockList,
                           requested);
    // Raised here, before the search thread runs, so that the next command
    // already meets the search-mode gate.
    searching.exchange(true);
    if (ponder) pondering.exchange(true);
    threadPool.beginSearch(*position, limits, this, ponder);
}

// Raises the pool's stop flag; the search ends and prints its move.
void GameController::stopSearch() { threadPool.stop.exchange(true); }

// Returns once the main search thread is idle.
void GameController::waitForSearch() { threadPool.mainThread().waitUntilIdle(); }

// Lets a ponder search go on as a normal search under the time limits.
void GameController::clearSearchPonderFlag() { threadPool.mainThread().ponder.exchange(false); }

// Forgets the scores that the mood lines compare between moves.
void GameController::resetScoreTrend() { threadPool.mainThread().scoreTrend = ScoreTrend{}; }

// The three changes below replace structures that a running search reads.
// A ponder search lets INFO through; such a change then waits until the
// search has ended.
void GameController::resizeHashTable(std::uint64_t bytes) {
    whenSearchIdle([bytes] { transpositionTable.resize(bytes); });
}

void GameController::rebuildSearchTables(int caution) {
    whenSearchIdle([caution] { buildSearchTables(caution); });
}

// The pool keeps one search thread whatever count is asked for.
void GameController::rebuildSearchThreads() {
    whenSearchIdle([] { threadPool.setThreads(1, threadPool.multiPV); });
}

void GameController::whenSearchIdle(std::function<void()> change) {
    if (pondering.load()) {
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
    const Square predicted = moveSquare(ponderMove);
    ponderMove = kNoMove;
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
