// The root search: the candidate list, iterative deepening with aspiration
// windows on every search thread, and the main thread's think of one move.
#include "search/root_search.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <set>
#include <thread>

#include "board/evaluation.h"
#include "board/threat_generators.h"
#include "database/database_record.h"
#include "database/search_records.h"
#include "engine/time_manager.h"
#include "engine/transposition_table.h"
#include "protocol/game_controller.h"
#include "protocol/output.h"
#include "protocol/search_report.h"
#include "search/alpha_beta.h"
#include "search/move_ordering.h"
#include "search/move_picker.h"
#include "search/search_stack.h"

namespace morrow {

namespace {

constexpr int kMaxIterationDepth = 127;
constexpr Value kAspirationDelta = 17;
constexpr std::int32_t kBaseEvaluationBias = 42;

// Helper threads skip some depths so that the pool spreads over more of
// them: thread i skips when (depth + phase) / size is odd.
constexpr int kSkipSize[20] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
// Thread 1 (size 1, phase 0) skips odd depths and thread 2 (size 1, phase 1) even ones; thread 3
// (size 2, phase 0) skips 2, 3, 6, 7 and so on.
constexpr int kSkipPhase[20] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

// The evaluation leans towards the score the previous iteration found, so
// that the aspiration window sees a steadier evaluation.
std::int32_t centredBias(Value previous) { return kBaseEvaluationBias + 88 * previous / (std::abs(previous) + 200); }

// Equal scores fall back to the previous iteration's; the callers sort stably, so moves equal in
// both keep their order.
bool byScoreThenPrevious(const RootMove& a, const RootMove& b) {
    return a.score != b.score ? a.score > b.score : a.previousScore > b.previousScore;
}

void raise(std::atomic<bool>& flag) { flag.exchange(true); }

// Whole-board candidate list, big enough for the largest forcing answer.
std::vector<ScoredMove> generatedMoves(const Position& pos) {
    // Must be full size before generation, since the generators write through a raw pointer and do
    // not grow the vector.
    std::vector<ScoredMove> buffer(kMaxForcingMoves);
    const PlyState& state = currentState(pos);
    ScoredMove* end = buffer.data();
    if (state.classCount[0][ClassHasFive] == 0 && state.classCount[1][ClassHasFive] == 0) {
        if (mustDefend(pos)) {
            end = genForcing(pos, end);
        } else {
            end = genAttacks(pos, end);
            if (!threatCutoff(pos)) end = genQuiet(pos, end);
        }
    }
    buffer.resize(static_cast<std::size_t>(end - buffer.data()));
    return buffer;
}

// The realtime lines a board manager shows while the engine thinks.
void sendRealtimeLines(const MainSearchThread& main, Value alpha, Value beta) {
    sendLine("MESSAGE ", searchInfoText(main, main.iterationDepth, alpha, beta));
    sendLine("MESSAGE REALTIME REFRESH");
    const Move best = main.rootMoves.front().pv.front();
    sendLine("MESSAGE REALTIME BEST ", squareX(moveSquare(best)), ",", squareY(moveSquare(best)));
}

}  // namespace

std::vector<Move> rootCandidates(const Position& pos) {
    std::vector<Move> candidates;
    std::bitset<kGridStride * kGridStride> seen;
    for (const ScoredMove& item : generatedMoves(pos)) {
        const Square sq = moveSquare(item.move);
        // Attacks are generated before quiet moves, so a square found in both lists keeps its
        // place among the attacks.
        if (seen.test(static_cast<std::size_t>(sq))) continue;
        seen.set(static_cast<std::size_t>(sq));
        candidates.push_back(item.move);
    }
    return candidates;
}

std::vector<RootMove> buildRootMoves(Position& pos, const SearchLimits& limits, GameController* controller) {
    std::vector<RootMove> rootMoves;
    for (const Move move : rootCandidates(pos)) {
        const Square sq = moveSquare(move);
        if (std::ranges::find(limits.excludedSquares, sq) != limits.excludedSquares.end()) continue;
        if (!limits.searchMoves.empty() &&
            std::ranges::none_of(limits.searchMoves, [move](Move m) { return sameMove(m, move); }))
            continue;
        rootMoves.emplace_back(move);
    }
    // Runs after the limits are applied, so an excluded move can neither set the best score nor
    // make an allowed one a duplicate.
    if (!rootMoves.empty() && quickResult(pos) == 0) filterRootMoves(pos, rootMoves, controller);
    return rootMoves;
}

// Plays each move in turn, detects repeats by inserting the resulting position's key into an
// ordered set, scores the new ones and takes the move back. Erasing waits until the loop is over,
// because the best score is known only then.
void filterRootMoves(Position& pos, std::vector<RootMove>& rootMoves, GameController* controller) {
    struct KeyBefore {
        bool operator()(const DatabaseRecord& a, const DatabaseRecord& b) const { return keyBefore(a, b); }
    };
    std::set<DatabaseRecord, KeyBefore> seenKeys;
    Value best = -kValueInfinite;
    for (RootMove& rootMove : rootMoves) {
        const Move move = rootMove.pv.front();
        makeMove(pos, move);
        DatabaseRecord key = buildKey(std::span<const Move>(pos.moveHistory, pos.stoneCount),
                                      static_cast<int>(pos.width), static_cast<int>(pos.height), pos.rule);
        // The key is moved into the set, so the database lookup below reads it through the
        // returned iterator, not from the emptied local.
        const auto [seen, isNew] = seenKeys.insert(std::move(key));
        // A duplicate keeps its initial score and does not touch best; its move must still be
        // undone before going on.
        if (!isNew) {
            rootMove.duplicate = true;
            undoMove(pos, moveSquare(move));
            continue;
        }
        // The quick result is the opponent's: a win for them is a loss for this move.
        const int n = quickResult(pos);
        // If the opponent wins in 3 plies (n = 3) the score is 3 - kValueNone, so slower losses
        // score higher. If they lose in 2 (n = -2) it is kValueNone - 2, so faster wins score
        // higher.
        rootMove.score = n > 0 ? n - kValueNone : n < 0 ? n + kValueNone : 0;
        // A result the database has proven for the position after the move,
        // stored from the point of view of the player who made it.
        if (rootMove.score <= 0 && controller) {
            if (const std::optional<DatabaseResult> stored = controller->database().lookup(*seen)) {
                if (stored->label == kLabelLoss) rootMove.score = std::min<Value>(rootMove.score, -stored->value);
                if (stored->label == kLabelWin) rootMove.score = std::max<Value>(rootMove.score, -stored->value);
            }
        }
        undoMove(pos, moveSquare(move));
        best = std::max(best, rootMove.score);
    }
    // When every distinct move loses, the whole list stays, duplicates included and still marked,
    // so the root is not left without moves.
    if (best < 0) return;
    // With a win in 2 plies and one in 4, only the first survives; with best at 0, all unlost
    // moves scoring 0 do.
    std::erase_if(rootMoves, [best](const RootMove& m) { return !m.duplicate && m.score < best; });
    std::erase_if(rootMoves, [](const RootMove& m) { return m.duplicate; });
}

// Called before the helpers are woken, so no helper of the new search is using its ordering tables
// while they are cleared.
void clearSearch(ThreadPool& pool) {
    for (const auto& thread : pool.threads) clearOrderingTables(*thread);
    pool.mainThread().previousScore = kValueInfinite;
    pool.mainThread().previousTimeShrink = 1.0;
}

// Plays the move, probes the table for the position the opponent then faces, and takes the move
// back on every path after that. The reply must also be a candidate there, since a colliding key
// could supply a move that does not fit.
bool extractPonderMove(RootMove& rootMove, Position& pos) {
    const Move move = rootMove.pv.front();
    if ((move & kPlainMoveMask) == 0) return false;
    makeMove(pos, move);
    const TTProbe probe = transpositionTable.probe(positionKey(pos));
    if (probe.found) {
        const Move reply = probe.entry.move;
        const std::vector<Move> candidates = rootCandidates(pos);
        if ((reply & kPlainMoveMask) != 0 &&
            std::ranges::any_of(candidates, [reply](Move m) { return sameMove(m, reply); }))
            rootMove.pv.push_back(reply);
    }
    undoMove(pos, moveSquare(move));
    return rootMove.pv.size() > 1;
}

// Iterative deepening, run by every thread on its own position and root moves. Each iteration
// searches one line per requested variation inside an aspiration window and keeps the root moves
// sorted, so the front one is the current best. Only the main thread applies the depth limit, the
// proven-score stops and the time check; helpers run until the shared stop flag or their own depth
// bounds end the loop.
void SearchThread::search() {
    SearchStack stack;
    initSearchStack(stack);
    SearchStackEntry* const root = stack.root();

    ThreadPool& pool = threadPool;
    const SearchLimits& limits = searchLimits;
    // The cast relies on index 0 belonging to the MainSearchThread; helpers get null and skip the
    // main-only steps.
    MainSearchThread* const main = index == 0 ? static_cast<MainSearchThread*>(this) : nullptr;
    Position& pos = *position;

    finishedDepth = 0;
    evaluationBias = kBaseEvaluationBias;
    if (main) {
        transpositionTable.newSearch();
        main->rootFailLow = false;
        main->bestMoveShifts = 0.0;
        main->bestMoveSinceDepth = 0;
    }
    const int lines = static_cast<int>(std::min<std::size_t>(pool.multiPV, rootMoves.size()));
    // One less than the number of empty squares, but at least 1: a 15x15 board with 10 stones
    // allows depth 214.
    const int maxDepth = std::max<int>(1, static_cast<int>(pos.width * pos.height) - 1 - static_cast<int>(pos.stoneCount));

    Move previousBestMove = kNoMove;
    double timeShrink = 1.0;
    int depth = 0;
    for (++iterationDepth; iterationDepth <= kMaxIterationDepth; ++iterationDepth) {
        if (pool.stop.load() || iterationDepth > maxDepth) break;
        if (main) {
            // Returns without reaching the end of the function, so the time-shrink value has to be
            // saved here too.
            if (limits.depthLimit != 0 && limits.depthLimit < iterationDepth) {
                main->previousTimeShrink = timeShrink;
                return;
            }
        } else {
            // Helper indices start at 1, and the pattern repeats after 20 helpers: thread 21 skips
            // like thread 1.
            const int i = static_cast<int>((index - 1) % 20);
            if (((iterationDepth + kSkipPhase[i]) / kSkipSize[i]) % 2 != 0) continue;
        }
        if (main) {
            // Older changes of the best move fade by about half per iteration, so a count of 2
            // becomes 1.01.
            main->bestMoveShifts *= 0.505;
            main->rootFailLow = false;
        }
        // Has to come before the first alphaBeta call of the iteration, as these saved scores
        // centre the windows and break ties in the sorts.
        for (RootMove& rootMove : rootMoves) rootMove.previousScore = rootMove.score;

        Value alpha = -kValueInfinite;
        Value beta = kValueInfinite;
        Value bestValue = -kValueInfinite;
        for (lineIndex = 0; lineIndex < lines && !pool.stop.load(); ++lineIndex) {
            Value delta = kAspirationDelta;
            alpha = -kValueInfinite;
            beta = kValueInfinite;
            // Shallower iterations search the full window; from depth 5 a previous score of 100
            // gives the window 83 to 117.
            if (iterationDepth >= 5) {
                const Value previous = rootMoves[lineIndex].previousScore;
                alpha = std::max(previous - delta, -kValueInfinite);
                beta = std::min(previous + delta, kValueInfinite);
                // The lean is bounded: a previous score of 200 gives 42 + 44 = 86, one of -200
                // gives -2, and no score moves the bias more than 88 from its base.
                evaluationBias = centredBias(previous);
            }
            int failedHigh = 0;
            for (;;) {
                // One extra ply after a fail high, however many there were in a row; a fail low
                // resets the count and so the depth.
                depth = std::max(1, iterationDepth + (failedHigh > 0 ? 1 : 0));
                bestValue = alphaBeta<NodeKind::Pv>(pos, root, alpha, beta, depth, false);
                // Starts at lineIndex so that the lines already searched keep their places. It
                // comes before the stop test, so the list is in order even when the search is
                // interrupted.
                std::stable_sort(rootMoves.begin() + lineIndex, rootMoves.end(), byScoreThenPrevious);
                if (pool.stop.load()) break;
                // Fail low: with the window 83 to 117 and a result of 80, beta drops to the
                // middle, 100, and alpha to 80 - 17 = 63.
                if (bestValue <= alpha) {
                    beta = (alpha + beta) / 2;
                    alpha = std::max(bestValue - delta, -kValueInfinite);
                    failedHigh = 0;
                    if (main) {
                        main->rootFailLow = true;
                        // The score has just dropped, so a pending request to stop once pondering
                        // ends is withdrawn and the search can go on.
                        main->stopAfterPonder.exchange(false);
                    }
                } else if (bestValue >= beta) {
                    // Fail high, the mirror case: with the window 83 to 117, a result of 120 gives
                    // the window 100 to 137.
                    alpha = (alpha + beta) / 2;
                    beta = std::min(bestValue + delta, kValueInfinite);
                    ++failedHigh;
                } else {
                    break;
                }
                // Widens faster with each failure, 17, 26, 37, 51, so a score far from the
                // expected one is reached in few repeats.
                delta += delta / 4 + 5;
            }
            // A later line can turn out better than an earlier one, so the finished lines are
            // sorted again, this one included.
            std::stable_sort(rootMoves.begin(), rootMoves.begin() + lineIndex + 1, byScoreThenPrevious);
        }
        // An interrupted iteration leaves the last completed depth in place. The value can be one
        // above iterationDepth when the last window followed a fail high.
        if (!pool.stop.load()) finishedDepth = depth;

        if (main) {
            const Move best = rootMoves.front().pv.front();
            // previousBestMove starts as kNoMove, so the first iteration with a real best move
            // sets this as well.
            if (!sameMove(best, previousBestMove)) main->bestMoveSinceDepth = depth;

            // A proven result needs no deeper search once the search stops
            // reaching beyond it; a win short enough for the limits ends it too.
            const bool shallow = deepestPly + 2 < iterationDepth && !main->ponder.load();
            if (limits.winInMoves != 0 && bestValue > kValueProven - 1) {
                // The limit counts moves and the score counts plies: with winInMoves at 3, a win
                // at most 6 plies from the root ends the search. A proven loss goes to the branch
                // below instead.
                if (2 * limits.winInMoves >= kValueWin - bestValue) raise(pool.stop);
                if (shallow) raise(pool.stop);
            } else if (shallow && std::abs(bestValue) > kValueProven - 1) {
                raise(pool.stop);
            }

            iterationTimeCheck(pool, limits, timeManager, bestValue, rootMoves.size(), timeShrink);

            const GameController* controller = main->gameController;
            if (controller && !controller->pondering.load() && pos.extendedProtocol == 1 &&
                controller->currentSettings().showDetail)
                sendRealtimeLines(*main, alpha, beta);
            previousBestMove = best;
        }
    }
    if (main) main->previousTimeShrink = timeShrink;
}

// Runs one whole search in a fixed order: reset the state, set up the clock, wake the helpers,
// search alongside them, stop and collect them, then choose and report the result. Without a
// controller it ends once the result is stored.
void MainSearchThread::search() {
    GameController* const controller = gameController;
    if (controller) controller->searching.exchange(true);
    ThreadPool& pool = threadPool;
    clearSearch(pool);

    Position& pos = *position;
    // Set before initTime, which is handed these limits.
    searchLimits.movesToGo = movesToGoFor(searchLimits.cellCount, static_cast<std::int32_t>(pos.stoneCount));
    timeManager.initTime(searchLimits, static_cast<int>(pos.stoneCount), static_cast<int>(pos.savedStoneCount),
                         controller && controller->pondering.load());

    if (rootMoves.empty()) {
        // The code below reads the front root move unconditionally, so an empty list gets a
        // placeholder and no thread searches.
        rootMoves.emplace_back(kNoMove);
    } else {
        for (std::size_t i = 1; i < pool.threads.size(); ++i) pool.threads[i]->wakeForSearch();
        // The qualified call runs the shared deepening loop on this thread; an unqualified one
        // would enter this function again.
        SearchThread::search();
    }

    // A ponder or infinite search keeps its result until a command ends it.
    while (!pool.stop.load() && (ponder.load() || searchLimits.infinite != 0)) std::this_thread::yield();
    // Needed even when the main thread ended by itself, for instance at the depth limit: helpers
    // do not check that limit, and the wait below would otherwise last until their own loops end.
    raise(pool.stop);
    for (std::size_t i = 1; i < pool.threads.size(); ++i) pool.threads[i]->waitUntilIdle();

    // Only after all helpers are idle may their root moves be read; the result can come from any
    // thread, not just this one.
    SearchThread& chosenThread = pool.chooseResultThread(searchLimits);
    RootMove& chosen = chosenThread.rootMoves.front();
    previousScore = chosen.score;
    const Move move = chosen.pv.front();
    if (isOnBoard(pos, moveSquare(move))) pos.chosenMove = move;
    // A variation that already holds a reply from the search is left alone; only a lone move is
    // completed from the table.
    if (chosen.pv.size() <= 1) extractPonderMove(chosen, pos);

    if (!controller) return;
    // Read before the move is out: from then on the command loop may take a
    // YXNBEST that changes the count.
    const unsigned lines = pool.multiPV;
    finishMove(*controller, *this, chosenThread);
    // Recorded after the move is out, so that the manager does not wait for it.
    controller->database().insert(
        recordSearch(pos, rootMoves, lines, lineIndex, iterationDepth, -kValueInfinite, kValueInfinite));
}

}  // namespace morrow
