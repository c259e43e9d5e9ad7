#include "search/think.h"

#include <algorithm>
#include <cstddef>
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

// The result of a search whose move the chosen worker's first root move is.
SearchResult resultOf(const SearchWorker& chosen, bool quickMove, bool ponderEnded) {
    SearchResult result;
    result.report = reportOf(chosen, -kValueInfinite, kValueInfinite);
    const RootMove& best = chosen.rootMoves.front();
    result.move = best.pv.front();
    result.ponderMove = best.pv.size() >= 2 ? best.pv[1] : kNoMove;
    result.score = best.score;
    result.finishedDepth = chosen.finishedDepth;
    result.quickMove = quickMove;
    result.ponderEnded = ponderEnded;
    for (const RootMove& rootMove : chosen.rootMoves)
        if (!rootMove.duplicate && rootMove.pv.front() != kNoMove) result.rankedMoves.push_back(rootMove.pv.front());
    return result;
}

}  // namespace

SearchReport reportOf(const SearchWorker& worker, Value alpha, Value beta) {
    SearchReport report;
    report.depth = worker.iterationDepth;
    report.selectiveDepth = worker.deepestPly;
    report.lineIndex = worker.lineIndex;
    report.alpha = alpha;
    report.beta = beta;
    report.nodes = threadPool.nodesSearched();
    report.elapsedMs = timeManager.now() - timeManager.startTime + 1;
    const std::size_t lines = std::min<std::size_t>(searchLimits.multiPV, worker.rootMoves.size());
    report.lines.assign(worker.rootMoves.begin(), worker.rootMoves.begin() + static_cast<std::ptrdiff_t>(lines));
    return report;
}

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
    if (chosen.pv.size() <= 1) extractPonderMove(chosen, pos);

    // A ponder search still unconfirmed was ended by a command other than
    // its reply: it has nothing to play.
    const bool ponderEnded = pool.ponder.active.exchange(false);
    main.result = resultOf(chosenWorker, timeManager.quickMove(searchLimits), ponderEnded);
    if (main.listener) main.listener->searchFinished(main.result);
}

}  // namespace morrow
