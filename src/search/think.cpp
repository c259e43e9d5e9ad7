/*
 * Carries one think on the main thread from reset and time budget through the shared search to the
 * reported move. The helpers are woken after the table has aged, and stopped and idle again before
 * their root moves are compared, so the choice reads settled results.
 */
#include "search/think.h"

#include <thread>

#include "engine/time_manager.h"
#include "engine/transposition_table.h"
#include "search/move_ordering.h"
#include "search/root_moves.h"
#include "search/search_listener.h"

namespace morrow {

void clearSearch(ThreadPool& pool) {
    clearOrderingTables(pool.mainThread());
    pool.mainThread().previousScore = kValueInfinite;
    pool.mainThread().previousTimeShrink = 1.0;
}

void MainSearchThread::search() {
    ThreadPool& pool = threadPool;
    clearSearch(pool);

    Position& pos = *position;
    searchLimits.movesToGo = movesToGoFor(searchLimits.cellCount, static_cast<std::int32_t>(pos.stoneCount));
    timeManager.initTime(searchLimits, static_cast<int>(pos.stoneCount), searchLimits.setupStoneCount,
                         pool.ponder.active.load());
    // Cutting the list to its first entry leaves the helpers asleep and out of the vote.
    if (!pool.ponder.active.load() && timeManager.quickMove(searchLimits)) pool.searchers.resize(1);

    if (rootMoves.empty()) {
        // The placeholder keeps front() valid below; chooseResultThread then returns the main
        // thread.
        rootMoves.emplace_back(kNoMove);
    } else {
        // The table ages before any thread saves into it.
        transpositionTable.newSearch();
        for (std::size_t i = 1; i < pool.searchers.size(); ++i) pool.searchers[i]->wakeForSearch();
        SearchThread::search();
    }

    // A ponder or infinite search keeps its result until a command ends it.
    while (!pool.stop.load() && (pool.ponder.active.load() || searchLimits.infinite != 0)) std::this_thread::yield();
    pool.stop.exchange(true);
    for (std::size_t i = 1; i < pool.searchers.size(); ++i) pool.searchers[i]->waitUntilIdle();

    SearchThread& chosenThread = pool.chooseResultThread(searchLimits);
    RootMove& chosen = chosenThread.rootMoves.front();
    previousScore = chosen.score;
    const Move move = chosen.pv.front();
    // Otherwise chosenMove stays at the kNoMove that beginSearch set.
    if (isOnBoard(pos, moveSquare(move))) chosenMove = move;
    if (chosen.pv.size() <= 1) extractPonderMove(chosen, pos);

    if (listener) listener->searchFinished(*this, chosenThread);
}

}  // namespace morrow
