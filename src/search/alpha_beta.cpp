#include "search/alpha_beta.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "board/evaluation.h"
#include "engine/transposition_table.h"
#include "search/move_ordering.h"
#include "search/move_picker.h"
#include "search/search_context.h"
#include "search/search_parameters.h"
#include "search/search_rules.h"
#include "search/search_tables.h"
#include "search/search_worker.h"
#include "search/threat_search.h"
#include "search/time_checks.h"

namespace morrow {

namespace {

// What a phase of a node returns when it has not settled the node's value
// (a plain value rather than an optional keeps the result in a register).
// No value of the search comes near it.
constexpr Value kUnsettled = std::numeric_limits<Value>::min();

// Moves that cut off are rewarded and the moves tried before them punished;
// only this many tried moves are remembered.
constexpr int kMaxTriedMoves = 64;

// The leaf value at the ply limit: nothing when the side to move must defend.
Value limitValue(const Position& pos) { return mustDefend(pos) ? 0 : evaluate(pos); }

bool isImproving(const SearchStackEntry* ss) {
    return ss->staticEval >= (ss - 2)->staticEval || (ss - 2)->staticEval == kValueNone;
}

const std::int16_t* pairRowOf(const SearchStackEntry* entry) { return entry->pairRow; }
int pairScore(const std::int16_t* row, int i) { return row ? row[i] : 0; }

// The penalty for the previous move when this node refutes it (or proves it
// fails low at a depth where that teaches something).
void punishPrevious(SearchStackEntry* ss, int depth) {
    updatePairRows(ss - 1, (ss - 1)->currentMove, -depthBonus(depth + 1));
}

bool isRootCandidate(const SearchWorker& worker, Move m) {
    for (std::size_t k = static_cast<std::size_t>(worker.lineIndex); k < worker.rootMoves.size(); ++k)
        if (sameMove(worker.rootMoves[k].pv.front(), m)) return true;
    return false;
}

RootMove& rootMoveOf(SearchWorker& worker, Move m) {
    return *std::find_if(worker.rootMoves.begin() + worker.lineIndex, worker.rootMoves.end(),
                         [m](const RootMove& rm) { return sameMove(rm.pv.front(), m); });
}

bool stopRequested(const SearchContext& context) { return context.stop.load(std::memory_order_relaxed); }

// The table move may be singular: the slot (read now, as searches since the
// probe may have written it) holds a lower bound not much shallower than depth.
bool singularCandidate(const TTEntry& now, int depth) {
    return boundContains(now.bound, BoundLower) && now.depth() >= depth - kSingularTableDepthMargin;
}

// One node of the alpha-beta search, in the phases alphaBeta() runs one
// after the other: entry, table probe, quick result, static evaluation with
// the pruning before any move, the move loop, and the result with its
// storing. A phase that settles the node returns its value, else kUnsettled.
template <NodeKind Kind>
class Node {
public:
    Node(SearchWorker& searchWorker, SearchStackEntry* entry, Value alphaBound, Value betaBound, int nodeDepth,
         bool verifyingSearch)
        : worker(searchWorker),
          context(searchWorker.context),
          pos(*searchWorker.position),
          ss(entry),
          alpha(alphaBound),
          beta(betaBound),
          depth(nodeDepth),
          verifying(verifyingSearch),
          ply(entry->ply),
          root((entry - 1)->ply == 0) {}

    // Entry: the time check, the stop, the board and ply limits and the mate
    // distance; then the stack entries this node hands down are cleared.
    Value enter() {
        ss->moveCount = 0;
        if (worker.index == 0) checkTime(static_cast<MainSearchWorker&>(worker));
        if constexpr (Pv) worker.deepestPly = std::max(worker.deepestPly, ply);
        if (!root) {
            if (stopRequested(context) || isBoardFull(pos)) return ply >= kMaxSearchPly ? limitValue(pos) : 0;
            if (ply >= kMaxSearchPly) return limitValue(pos);
            // Mate distance: no line from here beats a win at the next ply.
            alpha = std::max(alpha, ply - kValueWin);
            beta = std::min(beta, kValueWin - 1 - ply);
            if (alpha >= beta) return alpha;
        }
        (ss + 1)->excludedMove = 0;
        ss->currentMove = 0;
        ss->pairRow = nullptr;
        (ss + 2)->killer = 0;
        (root ? ss + 4 : ss + 2)->historyScore = 0;
        excluded = ss->excludedMove;
        excluding = (excluded & kPlainMoveMask) != 0;
        return kUnsettled;
    }

    // Transposition table: the table move, and at non-PV nodes the stored
    // value when it is deep enough and bounds the window on the right side.
    Value probeTable() {
        key = positionKey(pos);
        const TTProbe probe = context.table.probe(key);
        const TTEntry& entry = probe.entry;
        slot = &probe.slot;
        found = probe.found;
        tableBound = entry.bound;
        tableEval = entry.staticEval;
        if (found && !excluding) {
            ttValue = valueFromStored(entry.value, ply);
            ttMove = entry.move;
        }
        if (root) ttMove = worker.rootMoves[static_cast<std::size_t>(worker.lineIndex)].pv.front();
        if (!Pv && found && !excluding && entry.depth() >= depth && isUsableValue(ttValue) &&
            boundContains(entry.bound, ttValue >= beta ? BoundLower : BoundUpper)) {
            if (ttMove) {
                const bool previousIsReal = isRealMove((ss - 1)->currentMove);
                if (ttValue >= beta) {
                    updateOrderingStats(worker, ss, ttMove, nullptr, 0, depthBonus(depth));
                    if ((ss - 1)->moveCount == 1 && previousIsReal) punishPrevious(ss, depth);
                } else if (previousIsReal) {
                    punishPrevious(ss, depth);
                }
            }
            return ttValue;
        }
        return kUnsettled;
    }

    // Quick result: a win or loss the class counters prove.
    Value provenByCounters() {
        if (root) return kUnsettled;
        const int n = quickResult(pos);
        if (n == 0) return kUnsettled;
        const Value value = scoreFromQuickResult(n, ply);
        context.table.save(*slot, key, valueToStored(value, ply), BoundExact, provenDepth(depth), 0, kValueNone,
                           SaveRule::Always);
        return value;
    }

    // Static evaluation, and what it allows before any move is searched: the
    // static cut-off, the pass, and internal deepening for a table move.
    // A side that must defend gets none of them.
    Value evaluateAndPrune() {
        inDanger = mustDefend(pos);
        if (inDanger) {
            ss->staticEval = kValueNone;
            return kUnsettled;
        }
        Value eval;
        if (found) {
            ss->staticEval = tableEval != kValueNone ? tableEval : evaluate(pos);
            eval = ss->staticEval;
            if (ttValue != kValueNone && boundContains(tableBound, ttValue > eval ? BoundLower : BoundUpper))
                eval = ttValue;
        } else {
            // After a pass the hand-written evaluation's value is the one
            // before it turned round, less the tempo given away; a network
            // reads the turn from its pooled sum at no cost.
            ss->staticEval = eval = (ss - 1)->currentMove == kPassMove && !pos.network
                                        ? kPassEvalBase - (ss - 1)->staticEval
                                        : evaluate(pos);
            context.table.save(*slot, key, kValueNone, BoundNone, kEvaluationDepth, 0, eval);
        }
        improving = isImproving(ss);

        // Static cut-off: far enough above beta at a shallow depth.
        if ((Pv ? !root : !verifying) && depth <= kStaticCutoffMaxDepth &&
            eval - (kStaticCutoffMargin - kStaticCutoffImprovingCut * improving) * depth >= beta &&
            eval < kStaticCutoffLimit)
            return eval;

        if (!Pv && !verifying && eval >= beta &&
            ss->staticEval >= beta - kPassMarginPerDepth * depth + kPassMarginBase - kPassImprovingCut * improving &&
            !opponentMustDefend(pos)) {
            if (const Value v = passHolds(eval); v != kUnsettled) return v;
            improving = isImproving(ss);
        }

        // Internal deepening: find a move to search first.
        if (Pv && depth >= kInternalDeepeningMinDepth && (ttMove & kPlainMoveMask) == 0) {
            alphaBeta<NodeKind::Pv>(worker, ss, alpha, beta, internalDeepeningDepth(depth), verifying);
            const TTProbe again = context.table.probe(key);
            slot = &again.slot;
            found = again.found;
            ttMove = found ? again.entry.move : 0;
            improving = isImproving(ss);
        }
        return kUnsettled;
    }

    // The move loop; returns a settled value only when the search is stopped.
    Value searchMoves() {
        MovePicker picker(worker, ttMove, ss, inDanger);
        const Color mover = sideToMove(pos);
        bool skipQuietMoves = false;
        while (const Move m = picker.next(skipQuietMoves)) {
            if (excluding && sameMove(m, excluded)) continue;
            if (root && !isRootCandidate(worker, m)) continue;

            ++moveCount;
            ss->moveCount = moveCount;
            (ss + 1)->pv = nullptr;
            MoveInLoop move{m, cellClassOf(pos, moveSquare(m), mover), orderingIndex(m)};
            move.beyondMoveLimit = moveCount >= kPruneMoveCounts[improving][std::min(depth, kPruneDepths - 1)];
            move.reduction = context.tables.reductions[kind][improving][std::min(depth, kReductionDepths - 1)]
                                                      [std::min(moveCount, kReductionMoveCounts - 1)];
            move.newDepth = extendedDepth(move);

            if (!root && bestValue > -kValueProven) {
                const Pruning pruning = pruningOf(move);
                if (pruning == Pruning::QuietMovesEnd) skipQuietMoves = true;
                if (pruning != Pruning::Search) continue;
            }

            const Value value = searchMove(move);
            if (stopRequested(context)) return 0;
            if (root) recordRootMove(m, value);
            if (takeValue(m, value)) break;
        }
        return kUnsettled;
    }

    // The node's value, the ordering statistics it teaches and its table entry.
    Value finish() {
        if (moveCount == 0) {
            if (excluding) return alpha;
            bestValue = inDanger ? ply - kValueWin : 0;
        }

        const bool previousIsReal = isRealMove((ss - 1)->currentMove);
        if (bestMove) {
            updateOrderingStats(worker, ss, bestMove, tried, triedCount, depthBonus(depth));
            if ((ss - 1)->moveCount == 1 && previousIsReal) punishPrevious(ss, depth);
        } else if (moveCount > 0 && depth >= kFailLowRewardMinDepth && previousIsReal) {
            updatePairRows(ss - 1, (ss - 1)->currentMove, depthBonus(depth));
        }

        if (!excluding) {
            const Bound bound = bestValue >= beta ? BoundLower : bestMove ? BoundExact : BoundUpper;
            context.table.save(*slot, key, valueToStored(bestValue, ply), bound, depth, bestMove, ss->staticEval,
                               Pv ? SaveRule::ByDepthOrExact : SaveRule::ByDepth);
        }
        return bestValue;
    }

private:
    static constexpr bool Pv = Kind == NodeKind::Pv;
    static constexpr int kind = static_cast<int>(Kind);

    // A move of the loop and what the loop has worked out about it.
    struct MoveInLoop {
        Move move;
        int cls;  // the cell class the move makes for the mover
        int index;  // its index in the ordering tables
        bool beyondMoveLimit = false;
        int reduction = 0;
        int newDepth = 0;
    };

    enum class Pruning { Search, Skip, QuietMovesEnd };

    // Pass: when even a free move for the opponent leaves us above beta, the
    // node's value (checked by a search of the node itself beyond
    // kPassUncheckedMaxDepth).
    Value passHolds(Value eval) {
        ss->currentMove = kPassMove;
        ss->pairRow = nullptr;
        makeNullMove(pos);
        const int reduction = (kPassReductionPerDepth * depth + kPassReductionBase) / 256 +
                              std::min((eval - beta) / kPassReductionEvalDivisor, kPassReductionEvalMax);
        const int nullDepth = depth - reduction;
        Value nullValue = nullDepth < 1 ? -standPat(worker, ss + 1, 1 - beta, 0)
                                        : -alphaBeta<NodeKind::NonPv>(worker, ss + 1, -beta, 1 - beta, nullDepth, true);
        undoNullMove(pos);
        if (nullValue < beta) return kUnsettled;
        if (nullValue >= kValueProven) nullValue = beta;
        if (depth <= kPassUncheckedMaxDepth && std::abs(beta) < kStaticCutoffLimit) return nullValue;
        const Value verified = nullDepth < 1 ? standPat(worker, ss, beta, 0)
                                             : alphaBeta<NodeKind::NonPv>(worker, ss, beta - 1, beta, nullDepth, true);
        if (verified >= beta) return nullValue;
        return kUnsettled;
    }

    // Extensions: a move that makes a four-three or better keeps the depth
    // (at non-PV nodes unless it lies past the move limit); the table move is
    // extended when it is singular.
    int extendedDepth(const MoveInLoop& move) {
        const bool isTableMove = sameMove(move.move, ttMove);
        const bool keepsDepth = move.cls >= ClassFourThree && (Pv || !move.beyondMoveLimit);
        if (keepsDepth) return depth;
        if (!root && depth > kSingularMinDepth && std::abs(ttValue) <= kValueWin - 1 && isTableMove && !excluding &&
            singularCandidate(slot->load(), depth)) {
            const Value singularBeta = std::max(ttValue - kSingularMarginPerDepth * depth, -kValueWin);
            ss->excludedMove = move.move;
            const Value v =
                alphaBeta<NodeKind::NonPv>(worker, ss, singularBeta - 1, singularBeta, singularDepth(depth), true);
            ss->excludedMove = 0;
            if (v < singularBeta) return depth;
        }
        return depth - 1;
    }

    // Pruning, once a move has given a value that is not a proven loss:
    // quiet moves past the move count, futile quiet moves, threat moves far
    // below alpha when not defending.
    Pruning pruningOf(const MoveInLoop& move) const {
        const bool quietish = move.cls <= ClassThree || !inDanger;
        if (quietish) {
            if (move.beyondMoveLimit) return Pruning::QuietMovesEnd;
            const int reducedDepth = move.newDepth - move.reduction;
            if (reducedDepth <= kFutilityMaxDepth) {
                if (ss->staticEval + kFutilityMarginPerDepth * std::max(reducedDepth, 0) - kFutilityOffset <= alpha)
                    return Pruning::Skip;
                const std::int16_t* r1 = pairRowOf(ss - 1);
                const std::int16_t* r2 = pairRowOf(ss - 2);
                if (!((r1 && r1[move.index] >= 0) || (r2 && r2[move.index] >= 0))) return Pruning::Skip;
            }
        } else if (depth <= kThreatPruningMaxDepth) {
            const int margin = kThreatPruningPerDepthSquared * depth * depth;
            const int t = ss->staticEval == kValueNone ? -margin : ss->staticEval + kThreatPruningOffset - margin - alpha;
            if (t < 0) return Pruning::Skip;
        }
        return Pruning::Search;
    }

    // Plays the move and searches it: late moves first with a reduced null
    // window, then at full depth when that beat alpha, and at PV nodes with
    // the full window for the first move and every move that beat alpha.
    Value searchMove(const MoveInLoop& move) {
        const int i = move.index;
        const int newDepth = move.newDepth;
        __builtin_prefetch(context.table.clusterFor(key ^ ZobristTable[static_cast<std::size_t>(i)]));
        ss->currentMove = move.move;
        ss->pairRow = worker.pairHistory[i];
        makeMove(pos, move.move);

        Value value = -kValueInfinite;
        bool fullDepthNullWindow;
        if (depth >= kReducedSearchMinDepth && moveCount >= kReducedSearchMinMoveCount) {
            int r = move.reduction - ((ss - 1)->moveCount > kBusyParentMoveCount ? 1 : 0);
            const int hs = worker.history[i] - kHistoryReductionOffset + pairScore(pairRowOf(ss - 1), i) +
                           pairScore(pairRowOf(ss - 2), i) + pairScore(pairRowOf(ss - 4), i);
            ss->historyScore = hs;
            if (hs >= 0) {
                if ((ss - 1)->historyScore < 0) --r;
            } else {
                if ((ss - 1)->historyScore >= 0) ++r;
            }
            r -= hs / kHistoryReductionDivisor;
            r = std::max(r, 0);
            const int d = std::max(newDepth - r, 1);
            value = -alphaBeta<NodeKind::NonPv>(worker, ss + 1, -(alpha + 1), -alpha, d, false);
            fullDepthNullWindow = value > alpha && d != newDepth;
        } else {
            fullDepthNullWindow = !Pv || moveCount > 1;
        }

        if (fullDepthNullWindow) {
            value = newDepth > 0 ? -alphaBeta<NodeKind::NonPv>(worker, ss + 1, -(alpha + 1), -alpha, newDepth, false)
                    : move.cls <= ClassThree ? -standPat(worker, ss + 1, -alpha, 0)
                                             : -forcedReply(worker, ss + 1, -(alpha + 1), -alpha, 0);
        }

        if (Pv && (moveCount == 1 || (value > alpha && (root || value < beta)))) {
            childPv[0] = 0;
            (ss + 1)->pv = childPv;
            value = newDepth > 0             ? -alphaBeta<NodeKind::Pv>(worker, ss + 1, -beta, -alpha, newDepth, false)
                    : move.cls <= ClassThree ? -standPatPv(worker, ss + 1, -alpha, 0)
                                             : -forcedReplyPv(worker, ss + 1, -beta, -alpha, 0);
        }

        undoMove(pos, moveSquare(move.move));
        return value;
    }

    // A root move's score and line: the first move and every move that beats
    // alpha keep theirs, the others fall to the bottom.
    void recordRootMove(Move m, Value value) {
        RootMove& rootMove = rootMoveOf(worker, m);
        if (moveCount == 1 || value > alpha) {
            rootMove.score = value;
            rootMove.pv.assign(1, m);
            for (const Move* child = (ss + 1)->pv; child && *child; ++child) rootMove.pv.push_back(*child);
            if (moveCount > 1 && worker.index == 0) static_cast<MainSearchWorker&>(worker).bestMoveShifts += 1;
        } else {
            rootMove.score = -kValueInfinite;
        }
    }

    // The best value and line so far; true when the move cuts off.
    bool takeValue(Move m, Value value) {
        if (value > bestValue) {
            bestValue = value;
            if (value > alpha) {
                if (Pv && !root) writePv(ss->pv, m, (ss + 1)->pv);
                bestMove = m;
                if (value >= beta) {
                    ss->historyScore = std::max(ss->historyScore, 0);
                    return true;
                }
                alpha = value;
                return false;
            }
            if (Pv && !root && value == alpha) writePv(ss->pv, m, (ss + 1)->pv);
        }
        if (triedCount < kMaxTriedMoves) tried[triedCount++] = m;
        return false;
    }

    SearchWorker& worker;
    SearchContext& context;
    Position& pos;
    SearchStackEntry* const ss;
    Value alpha;
    Value beta;
    const int depth;
    const bool verifying;
    const int ply;
    const bool root;

    Move excluded = 0;
    bool excluding = false;

    std::uint64_t key = 0;
    TTSlot* slot = nullptr;
    bool found = false;
    // The probed entry's bound and static evaluation, for the static
    // evaluation phase. Only these are kept, not the whole entry: a copy of
    // it would read back as one wide word what the probe has just written
    // in two, a store that cannot forward, on every node.
    std::uint8_t tableBound = BoundNone;
    Value tableEval = kValueNone;
    Value ttValue = kValueNone;
    Move ttMove = 0;

    bool inDanger = false;
    bool improving = true;

    Value bestValue = -kValueInfinite;
    Move bestMove = 0;
    int moveCount = 0;
    Move tried[kMaxTriedMoves];
    int triedCount = 0;
    Move childPv[Pv ? kPvCapacity : 1];
};

}  // namespace

template <NodeKind Kind>
Value alphaBeta(SearchWorker& worker, SearchStackEntry* ss, Value alpha, Value beta, int depth, bool verifying) {
    Node<Kind> node(worker, ss, alpha, beta, depth, verifying);
    if (const Value v = node.enter(); v != kUnsettled) return v;
    if (const Value v = node.probeTable(); v != kUnsettled) return v;
    if (const Value v = node.provenByCounters(); v != kUnsettled) return v;
    if (const Value v = node.evaluateAndPrune(); v != kUnsettled) return v;
    if (const Value v = node.searchMoves(); v != kUnsettled) return v;
    return node.finish();
}

template Value alphaBeta<NodeKind::NonPv>(SearchWorker&, SearchStackEntry*, Value, Value, int, bool);
template Value alphaBeta<NodeKind::Pv>(SearchWorker&, SearchStackEntry*, Value, Value, int, bool);

}  // namespace morrow
