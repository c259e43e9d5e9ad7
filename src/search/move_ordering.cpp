/*
 * Feeds the result of a search node back into the scores that MovePicker sums to order moves.
 * updateOrderingStats rewards one move and punishes those tried before it, passing each real move
 * on to updatePairRows. Pair rows are reached through earlier stack entries, so six entries must
 * precede ss.
 */
#include "search/move_ordering.h"

#include <cstdlib>
#include <cstring>

#include "search/search_parameters.h"
#include "search/search_worker.h"

namespace morrow {

namespace {

// Adds kOrderingBonusScale x bonus less a share of the entry that grows with
// |bonus|: repeated bonuses settle near kOrderingBonusScale x limit.
void gravityUpdate(std::int16_t& entry, int bonus, int limit) {
    const int v = entry;
    // At v = kOrderingBonusScale x limit, a positive bonus cancels out exactly.
    entry = static_cast<std::int16_t>(v + kOrderingBonusScale * bonus - v * std::abs(bonus) / limit);
}

}  // namespace

void clearOrderingTables(SearchWorker& worker) {
    std::memset(worker.history, 0, sizeof worker.history);
    std::memset(worker.replyMoves, 0, sizeof worker.replyMoves);
    std::memset(worker.pairHistory, 0, sizeof worker.pairHistory);
}

void updatePairRows(SearchStackEntry* ss, Move move, int bonus) {
    const int i = orderingIndex(move);
    if (withinHistoryLimit(bonus)) {
        for (int back : {1, 2, 4})
            if (std::int16_t* row = (ss - back)->pairRow) gravityUpdate(row[i], bonus, kPairHistoryLimit);
    }
    const int half = bonus / 2;
    // Tested separately, so a bonus too large for the nearer rows may still count here.
    if (withinHistoryLimit(half))
        if (std::int16_t* row = (ss - 6)->pairRow) gravityUpdate(row[i], half, kPairHistoryLimit);
}

void updateOrderingStats(SearchWorker& tables, SearchStackEntry* ss, Move move, const Move* tried, int triedCount,
                         int bonus) {
    // The killer is set whatever the bonus: at depth 18 depthBonus gives 0, which leaves the
    // scores unchanged.
    ss->killer = move;
    if (withinHistoryLimit(bonus)) gravityUpdate(tables.history[orderingIndex(move)], bonus, kHistoryLimit);
    if (isRealMove(move)) updatePairRows(ss, move, bonus);
    const Move previous = (ss - 1)->currentMove;
    if (isRealMove(previous)) tables.replyMoves[orderingIndex(previous)] = move;

    const int penalty = -bonus;
    for (int k = 0; k < triedCount; ++k) {
        const Move t = tried[k];
        if (withinHistoryLimit(penalty)) gravityUpdate(tables.history[orderingIndex(t)], penalty, kHistoryLimit);
        if (isRealMove(t)) updatePairRows(ss, t, penalty);
    }
}

}  // namespace morrow
