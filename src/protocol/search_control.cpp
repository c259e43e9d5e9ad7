// Where the command handlers meet the search, its thread pool, the hash
// table and the search tables.
//
// The thread pool is not wired in yet: until it is, no search runs, so the
// handlers that start, stop or wait for one do everything else they do and
// these calls are the places where the pool plugs in.
#include "engine/transposition_table.h"
#include "protocol/game_controller.h"
#include "search/search_tables.h"

namespace morrow {

// Builds the search limits from the settings and hands the position to the
// main search thread, which prints the move when it is done.
void GameController::startSearch(bool /*ponder*/) {}

// Raises the pool's stop flag; the search ends and prints its move.
void GameController::stopSearch() {}

// Returns once the main search thread is idle.
void GameController::waitForSearch() {}

// Lets a ponder search go on as a normal search under the time limits.
void GameController::clearSearchPonderFlag() {}

// Forgets the scores that the mood lines compare between moves.
void GameController::resetScoreTrend() {}

// The three changes below replace structures that a running search reads;
// a ponder search lets INFO through, so once searches run they must wait
// until the main search thread is idle.
void GameController::resizeHashTable(std::uint64_t bytes) {
    transpositionTable.resize(bytes);
}

void GameController::rebuildSearchTables(int caution) {
    buildSearchTables(caution);
}

// The pool keeps one search thread whatever count is asked for.
void GameController::rebuildSearchThreads() {}

}  // namespace morrow
