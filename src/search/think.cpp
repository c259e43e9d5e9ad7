#include "search/think.h"

#include <algorithm>
#include <cstddef>
#include <thread>

#include "search/iterative_deepening.h"
#include "search/move_ordering.h"
#include "search/root_moves.h"
#include "search/search_parameters.h"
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
    const SearchContext& context = worker.context;
    SearchReport report;
    report.depth = worker.iterationDepth;
    report.selectiveDepth = worker.deepestPly;
    report.lineIndex = worker.lineIndex;
    report.alpha = alpha;
    report.beta = beta;
    report.nodes = context.nodesSearched();
    report.elapsedMs = context.time.now() - context.time.startTime + 1;
    const std::size_t lines = std::min<std::size_t>(context.limits.multiPV, worker.rootMoves.size());
    report.lines.assign(worker.rootMoves.begin(), worker.rootMoves.begin() + static_cast<std::ptrdiff_t>(lines));
    return report;
}

void think(MainSearchWorker& main, ThreadPool& pool) {
    SearchContext& context = main.context;
    SearchLimits& limits = context.limits;
    clearSearch(main);

    Position& pos = *main.position;
    std::vector<RootMove>& rootMoves = main.rootMoves;
    limits.movesToGo = movesToGoFor(limits.cellCount, static_cast<std::int32_t>(pos.stoneCount));
    context.time.initTime(limits, static_cast<int>(pos.stoneCount), limits.setupStoneCount,
                          context.ponder.active.load());
    if (!context.ponder.active.load() && context.time.quickMove(limits)) context.searchers.resize(1);

    if (rootMoves.empty()) {
        rootMoves.emplace_back(kNoMove);
    } else {
        // The table ages before any worker saves into it.
        context.table.newSearch();
        pool.wakeHelpers();
        iterativeDeepening(main);
    }

    // A ponder or infinite search keeps its result until a command ends it.
    while (!context.stop.load() && (context.ponder.active.load() || limits.infinite != 0)) std::this_thread::yield();
    context.stop.exchange(true);
    pool.waitForHelpers();

    SearchWorker& chosenWorker = chooseResultWorker(context);
    RootMove& chosen = chosenWorker.rootMoves.front();
    main.previousScore = chosen.score;
    if (chosen.pv.size() <= 1) extractPonderMove(chosen, pos, context.table);

    // A ponder search still unconfirmed was ended by a command other than
    // its reply: it has nothing to play.
    const bool ponderEnded = context.ponder.active.exchange(false);
    main.result = resultOf(chosenWorker, context.time.quickMove(limits), ponderEnded);
    if (main.listener) main.listener->searchFinished(main.result);
    // Once the move is told, a table switched away from during the search
    // goes back to the system.
    context.table.releaseSwitchedOutTable();
}

SearchWorker& chooseResultWorker(const SearchContext& context) {
    const std::vector<SearchWorker*>& searchers = context.searchers;
    SearchWorker& main = *searchers.front();
    if (context.limits.multiPV != 1 || searchers.size() < 2 || main.rootMoves.front().pv.front() == kNoMove)
        return main;
    if (context.limits.depthLimit != 0) {
        // The search ended when a worker finished the depth asked for: the
        // deepest finished worker, the main one on a tie.
        SearchWorker* deepest = &main;
        for (SearchWorker* worker : searchers)
            if (worker->finishedDepth > deepest->finishedDepth) deepest = worker;
        return *deepest;
    }

    // Every worker votes for its first move with its score above the lowest
    // and with the depth it finished; ties go to the higher score.
    Value minScore = kValueInfinite;
    for (const SearchWorker* worker : searchers) minScore = std::min(minScore, worker->rootMoves.front().score);
    static constexpr int kVoteSquares = 1024;
    std::int64_t votes[kVoteSquares] = {};
    auto square = [](const SearchWorker& w) { return moveSquare(w.rootMoves.front().pv.front()); };
    for (const SearchWorker* worker : searchers) {
        const std::int64_t margin = std::int64_t{worker->rootMoves.front().score} - minScore + 1;
        votes[square(*worker)] += margin * margin * worker->finishedDepth + kThreadVoteBase;
    }
    SearchWorker* best = &main;
    for (SearchWorker* worker : searchers) {
        const std::int64_t theirs = votes[square(*worker)];
        const std::int64_t ours = votes[square(*best)];
        if (theirs > ours || (theirs == ours && worker->rootMoves.front().score > best->rootMoves.front().score))
            best = worker;
    }
    return *best;
}

}  // namespace morrow
