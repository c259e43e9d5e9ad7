#include "search/iterative_deepening.h"

#include <algorithm>
#include <cstdlib>

#include "engine/time_parameters.h"
#include "search/alpha_beta.h"
#include "search/move_ordering.h"
#include "search/search_context.h"
#include "search/search_listener.h"
#include "search/search_parameters.h"
#include "search/search_stack.h"
#include "search/think.h"
#include "search/time_checks.h"

namespace morrow {

namespace {

constexpr int kMaxIterationDepth = 127;

// Helper threads skip some depths so that the threads spread over more of
// them: helper h (thread h + 1) uses entry h % kSkipPatterns and skips an
// iteration when (depth + phase) / size is odd.
constexpr int kSkipPatterns = 20;
constexpr int kSkipSize[kSkipPatterns] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int kSkipPhase[kSkipPatterns] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

// The evaluation leans towards the score the previous iteration found, so
// that the aspiration window sees a steadier evaluation.
std::int32_t centredBias(Value previous) {
    return kBaseEvaluationBias + kCentredBiasScale * previous / (std::abs(previous) + kCentredBiasHalfScore);
}

bool byScoreThenPrevious(const RootMove& a, const RootMove& b) {
    return a.score != b.score ? a.score > b.score : a.previousScore > b.previousScore;
}

void raise(std::atomic<bool>& flag) { flag.exchange(true); }

void raiseTo(std::atomic<int>& deepest, int depth) {
    int seen = deepest.load(std::memory_order_relaxed);
    while (seen < depth && !deepest.compare_exchange_weak(seen, depth, std::memory_order_relaxed)) {
    }
}

// What a worker's deepening starts from: no depth finished, the evaluation
// not yet centred, and for the main worker no root-search history.
void startDeepening(SearchWorker& worker, MainSearchWorker* main) {
    worker.finishedDepth = 0;
    worker.position->evaluationBias = kBaseEvaluationBias;
    if (main) {
        main->rootFailLow = false;
        main->bestMoveShifts = 0.0;
        main->bestMoveSinceDepth = 0;
    }
}

// The main worker's search begins anew, as one begun now would: its
// ordering statistics, its stack and its root moves as they were at the
// start, and the deepening from the first depth.
void beginAnew(MainSearchWorker& main, SearchStack& stack) {
    clearOrderingTables(main);
    initSearchStack(stack);
    main.rootMoves = main.initialRootMoves;
    main.iterationDepth = 1;
    main.deepestPly = 0;
    main.context.deepestIteration.store(0);
    startDeepening(main, &main);
}

}  // namespace

void iterativeDeepening(SearchWorker& worker) {
    SearchStack stack;
    initSearchStack(stack);
    SearchStackEntry* const root = stack.root();

    SearchContext& context = worker.context;
    const SearchLimits& limits = context.limits;
    MainSearchWorker* const main = worker.index == 0 ? static_cast<MainSearchWorker*>(&worker) : nullptr;
    Position& pos = *worker.position;
    std::vector<RootMove>& rootMoves = worker.rootMoves;
    int& iterationDepth = worker.iterationDepth;
    int& lineIndex = worker.lineIndex;

    if (!main) clearOrderingTables(worker);
    startDeepening(worker, main);
    const int lines = static_cast<int>(std::min<std::size_t>(limits.multiPV, rootMoves.size()));
    const int maxDepth = std::max<int>(1, static_cast<int>(pos.width * pos.height) - 1 - static_cast<int>(pos.stoneCount));

    Move previousBestMove = kNoMove;
    double timeShrink = 1.0;
    int depth = 0;
    for (++iterationDepth; iterationDepth <= kMaxIterationDepth; ++iterationDepth) {
        // The table a resize asked for serves the rest of the search once its
        // memory is in place, every thread's next probe on. It starts empty,
        // and the main worker begins its search anew on it, so that the move
        // is the one a search begun on that table finds, later by what the
        // memory took and the iteration under way. The other workers go on.
        if (main && context.table.switchToResizedTable()) {
            beginAnew(*main, stack);
            previousBestMove = kNoMove;
            timeShrink = 1.0;
        }
        // An iteration another thread has completed is not searched again:
        // the table holds its results.
        iterationDepth = std::max(iterationDepth, context.deepestIteration.load(std::memory_order_relaxed) + 1);
        if (context.stop.load() || iterationDepth > maxDepth) break;
        if (limits.depthLimit != 0 && limits.depthLimit < iterationDepth) {
            // The first thread to finish the depth asked for ends the search
            // of all, unless it goes on until a command ends it.
            if (worker.finishedDepth >= limits.depthLimit && !context.ponder.active.load() && limits.infinite == 0)
                raise(context.stop);
            if (main) main->previousTimeShrink = timeShrink;
            return;
        }
        if (!main) {
            const int i = static_cast<int>((worker.index - 1) % kSkipPatterns);
            if (((iterationDepth + kSkipPhase[i]) / kSkipSize[i]) % 2 != 0) continue;
        }
        if (main) {
            main->bestMoveShifts *= kBestMoveShiftDecay;
            main->rootFailLow = false;
        }
        for (RootMove& rootMove : rootMoves) rootMove.previousScore = rootMove.score;

        Value alpha = -kValueInfinite;
        Value beta = kValueInfinite;
        Value bestValue = -kValueInfinite;
        for (lineIndex = 0; lineIndex < lines && !context.stop.load(); ++lineIndex) {
            Value delta = kAspirationDelta;
            alpha = -kValueInfinite;
            beta = kValueInfinite;
            if (iterationDepth >= kAspirationMinDepth) {
                const Value previous = rootMoves[lineIndex].previousScore;
                alpha = std::max(previous - delta, -kValueInfinite);
                beta = std::min(previous + delta, kValueInfinite);
                pos.evaluationBias = centredBias(previous);
            }
            int failedHigh = 0;
            for (;;) {
                depth = std::max(1, iterationDepth + (failedHigh > 0 ? 1 : 0));
                bestValue = alphaBeta<NodeKind::Pv>(worker, root, alpha, beta, depth, false);
                std::stable_sort(rootMoves.begin() + lineIndex, rootMoves.end(), byScoreThenPrevious);
                if (context.stop.load()) break;
                if (bestValue <= alpha) {
                    beta = (alpha + beta) / 2;
                    alpha = std::max(bestValue - delta, -kValueInfinite);
                    failedHigh = 0;
                    if (main) {
                        main->rootFailLow = true;
                        context.ponder.stopAfterPonder.exchange(false);
                    }
                } else if (bestValue >= beta) {
                    alpha = (alpha + beta) / 2;
                    beta = std::min(bestValue + delta, kValueInfinite);
                    ++failedHigh;
                } else {
                    break;
                }
                delta += delta / kAspirationGrowthDivisor + kAspirationGrowthStep;
            }
            std::stable_sort(rootMoves.begin(), rootMoves.begin() + lineIndex + 1, byScoreThenPrevious);
        }
        if (!context.stop.load()) {
            worker.finishedDepth = depth;
            raiseTo(context.deepestIteration, iterationDepth);
        }

        if (main) {
            const Move best = rootMoves.front().pv.front();
            if (!sameMove(best, previousBestMove)) main->bestMoveSinceDepth = depth;

            // A proven result needs no deeper search once the search stops
            // reaching beyond it; a win short enough for the limits ends it too.
            const bool shallow = worker.deepestPly + 2 < iterationDepth && !context.ponder.active.load();
            if (limits.winInMoves != 0 && bestValue > kValueProven - 1) {
                if (2 * limits.winInMoves >= kValueWin - bestValue) raise(context.stop);
                if (shallow) raise(context.stop);
            } else if (shallow && std::abs(bestValue) > kValueProven - 1) {
                raise(context.stop);
            }

            iterationTimeCheck(*main, bestValue, rootMoves.size(), timeShrink);

            if (main->listener) main->listener->iterationFinished(reportOf(*main, alpha, beta));
            previousBestMove = best;
        }
    }
    if (main) main->previousTimeShrink = timeShrink;
}

}  // namespace morrow
