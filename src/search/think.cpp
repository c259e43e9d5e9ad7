#include "search/think.h"

#include <thread>

#include "engine/time_manager.h"
#include "engine/transposition_table.h"
#include "search/move_ordering.h"
#include "search/iterative_deepening.h"
#include "search/root_moves.h"
#include "search/search_listener.h"
#include "search/thread_pool.h"

namespace morrow {

namespace {

// Forgets the main worker's move-ordering statistics and its score and
// time-shrink memory of the previous search. (The other workers forget
// theirs as their own searches begin, side by side.)
void clearSearch(MainSearchWorker& main) {
    clearOrderingTables(main);
    main.previousScore = kValueInfinite;
    main.previousTimeShrink = 1.0;
}

}  // namespace

void think(MainSearchWorker& main) {
    ThreadPool& pool = threadPool;
    clearSearch(main);

    Position& pos = *main.position;
    std::vector<RootMove>& rootMoves = main.rootMoves;
    searchLimits.movesToGo = movesToGoFor(searchLimits.cellCount, static_cast<std::int32_t>(pos.stoneCount));
    timeManager.initTime(searchLimits, static_cast<int>(pos.stoneCount), searchLimits.setupStoneCount,
                         pool.ponder.active.load());
    if (!pool.ponder.active.load() && timeManager.quickMove(searchLimits)) pool.searchers.resize(1);

    if (rootMoves.empty()) {
        rootMoves.emplace_back(kNoMove);
    } else {
        // The table ages before any thread saves into it.
        transpositionTable.newSearch();
        pool.wakeHelpers();
        iterativeDeepening(main);
    }

    // A ponder or infinite search keeps its result until a command ends it.
    while (!pool.stop.load() && (pool.ponder.active.load() || searchLimits.infinite != 0)) std::this_thread::yield();
    pool.stop.exchange(true);
    pool.waitForHelpers();

    SearchWorker& chosenWorker = pool.chooseResultWorker(searchLimits);
    RootMove& chosen = chosenWorker.rootMoves.front();
    main.previousScore = chosen.score;
    const Move move = chosen.pv.front();
    if (isOnBoard(pos, moveSquare(move))) main.chosenMove = move;
    if (chosen.pv.size() <= 1) extractPonderMove(chosen, pos);

    if (main.listener) main.listener->searchFinished(main, chosenWorker);
}

}  // namespace morrow
