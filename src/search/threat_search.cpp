/*
 * Scores positions in negamax form, each call returning a value for its own side to move. Both
 * searches pass through the same stages: reset stack entries, probe the table by key, complete the
 * pending move, then ask quickResult for a decided game. After that standPatOf settles for an
 * evaluation, while forcedReplyOf plays the picker's moves and hands each to standPatOf or back to
 * itself. Moves are made key-only, so a child that cuts off in the table returns without
 * completing the move.
 */
#include "search/threat_search.h"

#include <algorithm>

#include "board/evaluation.h"
#include "engine/transposition_table.h"
#include "search/move_ordering.h"
#include "search/move_picker.h"
#include "search/search_context.h"
#include "search/search_rules.h"
#include "search/search_worker.h"

namespace morrow {

namespace {

// A table value usable at this depth on the side of beta it lies on.
bool cutsOff(const TTEntry& entry, Value v, Value beta, int depth) {
    // With beta 50, a stored 60 needs a lower bound to cut off, and a stored 40 an upper bound.
    return entry.depth() >= depth && isUsableValue(v) &&
           boundContains(entry.bound, v >= beta ? BoundLower : BoundUpper);
}

void saveProven(TranspositionTable& table, TTSlot& slot, std::uint64_t key, Value value, int ply, int depth) {
    table.save(slot, key, valueToStored(value, ply), BoundExact, provenDepth(depth), 0, kValueNone, SaveRule::Always);
}

void recordSelectiveDepth(SearchWorker& worker, int ply) { worker.deepestPly = std::max(worker.deepestPly, ply); }

template <bool Pv>
Value standPatOf(SearchWorker& worker, SearchStackEntry* ss, Value beta, int depth) {
    Position& pos = *worker.position;
    TranspositionTable& table = worker.context.table;
    const int ply = ss->ply;
    if constexpr (Pv) {
        ss->pv[0] = 0;
        recordSelectiveDepth(worker, ply);
    }
    ss->currentMove = 0;
    (ss + 2)->historyScore = 0;

    if (isBoardFull(pos) && ply < kMaxSearchPly) return 0;
    // At the ply limit the evaluation needs the finished move, so it is completed here, ahead of
    // its usual place after the probe.
    if (ply >= kMaxSearchPly) {
        completePendingMove(pos);
        return evaluate(pos);
    }

    const std::uint64_t key = positionKey(pos);
    const TTProbe probe = table.probe(key);
    const TTEntry& entry = probe.entry;
    TTSlot& slot = probe.slot;
    Value ttValue = kValueNone;
    if (probe.found && entry.value != kValueNone) {
        ttValue = valueFromStored(entry.value, ply);
        if (!Pv && cutsOff(entry, ttValue, beta, depth)) return ttValue;
    }

    completePendingMove(pos);

    if (const int n = quickResult(pos)) {
        const Value value = scoreFromQuickResult(n, ply);
        saveProven(table, slot, key, value, ply, depth);
        return value;
    }

    if (probe.found) {
        const Value eval = entry.staticEval != kValueNone ? Value{entry.staticEval} : evaluate(pos);
        ss->staticEval = eval;
        // The table value replaces the evaluation only if its bound points away from it: with eval
        // 20, a stored 35 counts as a lower bound but not as an upper one.
        const bool ttUsable = isUsableValue(ttValue) && entry.depth() >= depth &&
                              boundContains(entry.bound, ttValue > eval ? BoundLower : BoundUpper);
        const Value best = ttUsable ? ttValue : eval;
        if (best >= beta) return best;
        table.save(slot, key, valueToStored(best, ply), BoundUpper, depth, 0, eval);
        return best;
    }

    // After a pass the stones are unchanged, so the previous entry's evaluation is negated and
    // offset instead of computed again; that entry's staticEval must already be set.
    const Value eval = (ss - 1)->currentMove == kPassMove ? kPassEvalBase - (ss - 1)->staticEval : evaluate(pos);
    ss->staticEval = eval;
    if (eval >= beta) {
        table.save(slot, key, eval, BoundLower, kEvaluationDepth, 0, eval);
        return eval;
    }
    table.save(slot, key, eval, BoundUpper, depth, 0, eval);
    return eval;
}

// Depth ends nothing here, since it only selects and labels table entries. A line of threats stops
// at a table cut-off, a quick result, a full board, the ply limit or a side without defences.
template <bool Pv>
Value forcedReplyOf(SearchWorker& worker, SearchStackEntry* ss, Value alpha, Value beta, int depth) {
    Position& pos = *worker.position;
    TranspositionTable& table = worker.context.table;
    const int ply = ss->ply;
    Move childPv[Pv ? kPvCapacity : 1];
    if constexpr (Pv) {
        // The child clears its PV on entry, so the buffer must be attached before any child runs.
        // It lives only as long as this call.
        childPv[0] = 0;
        (ss + 1)->pv = childPv;
        ss->pv[0] = 0;
        recordSelectiveDepth(worker, ply);
    }
    ss->currentMove = 0;
    (ss + 2)->historyScore = 0;

    if (isBoardFull(pos) || ply >= kMaxSearchPly) return 0;

    const std::uint64_t key = positionKey(pos);
    const TTProbe probe = table.probe(key);
    const TTEntry& entry = probe.entry;
    TTSlot& slot = probe.slot;
    const Move ttMove = probe.found ? entry.move : 0;
    if (!Pv && probe.found && entry.value != kValueNone) {
        const Value ttValue = valueFromStored(entry.value, ply);
        if (cutsOff(entry, ttValue, beta, depth)) return ttValue;
    }

    completePendingMove(pos);

    if (const int n = quickResult(pos)) {
        const Value value = scoreFromQuickResult(n, ply);
        saveProven(table, slot, key, value, ply, depth);
        return value;
    }

    ss->staticEval = kValueNone;
    const Color mover = sideToMove(pos);
    MovePicker picker(worker, ttMove, ss);
    Value best = -kValueInfinite;
    Move bestMove = 0;
    bool anyMove = false;
    while (const Move m = picker.next(false)) {
        anyMove = true;
        // Read before the move is made, while the cell is still empty.
        const int cls = cellClassOf(pos, moveSquare(m), mover);
        ss->currentMove = m;
        ss->pairRow = worker.pairHistory[orderingIndex(m)];
        makeMoveKeyOnly(pos, m);
        // A reply below ClassFour is quiet and gets a leaf value; a stronger one is a threat the
        // opponent must answer. With alpha 10 and beta 30, standPatOf receives beta -10 and
        // forcedReplyOf the window -30 to -10.
        const Value r = cls < ClassFour ? -standPatOf<Pv>(worker, ss + 1, -alpha, depth - 1)
                                        : -forcedReplyOf<Pv>(worker, ss + 1, -beta, -alpha, depth - 1);
        undoMove(pos, moveSquare(m));

        if (r <= best) continue;
        if (r <= alpha) {
            best = r;
            continue;
        }
        if constexpr (Pv) writePv(ss->pv, m, (ss + 1)->pv);
        // Outside the PV any value above alpha counts as reaching beta, which holds for a window
        // one wide.
        if (!Pv || r >= beta) {
            ss->historyScore = std::max(ss->historyScore, 0);
            table.save(slot, key, valueToStored(r, ply), BoundLower, depth, m, kValueNone);
            return r;
        }
        bestMove = m;
        alpha = best = r;
    }

    // Having no defence loses at this ply; adding ply makes a later loss score higher than an
    // earlier one.
    if (!anyMove) return ply - kValueWin;

    // bestMove is set only in a PV node, so a non-PV node that gets here stores an upper bound.
    const Bound bound = best >= beta ? BoundLower : bestMove ? BoundExact : BoundUpper;
    table.save(slot, key, valueToStored(best, ply), bound, depth, bestMove, kValueNone,
               Pv ? SaveRule::ByDepthOrExact : SaveRule::ByDepth);
    return best;
}

}  // namespace

Value standPat(SearchWorker& worker, SearchStackEntry* ss, Value beta, int depth) {
    return standPatOf<false>(worker, ss, beta, depth);
}

Value standPatPv(SearchWorker& worker, SearchStackEntry* ss, Value beta, int depth) {
    return standPatOf<true>(worker, ss, beta, depth);
}

Value forcedReply(SearchWorker& worker, SearchStackEntry* ss, Value alpha, Value beta, int depth) {
    return forcedReplyOf<false>(worker, ss, alpha, beta, depth);
}

Value forcedReplyPv(SearchWorker& worker, SearchStackEntry* ss, Value alpha, Value beta, int depth) {
    return forcedReplyOf<true>(worker, ss, alpha, beta, depth);
}

}  // namespace morrow
