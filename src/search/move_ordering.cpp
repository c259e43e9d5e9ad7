#include "search/move_ordering.h"

#include <cstdlib>
#include <cstring>

#include "search/thread_pool.h"

namespace morrow {

namespace {

// Adds 32 x bonus less a share of the entry that grows with |bonus|: repeated
// bonuses settle near 32 x limit, so the entry stays within 16 bits.
void gravityUpdate(std::int16_t& entry, int bonus, int limit) {
    const int v = entry;
    entry = static_cast<std::int16_t>(v + 32 * bonus - v * std::abs(bonus) / limit);
}

}  // namespace

void clearOrderingTables(SearchThread& thread) {
    std::memset(thread.history, 0, sizeof thread.history);
    std::memset(thread.replyMoves, 0, sizeof thread.replyMoves);
    std::memset(thread.pairHistory, 0, sizeof thread.pairHistory);
}

void updatePairRows(SearchStackEntry* ss, Move move, int bonus) {
    const int i = orderingIndex(move);
    if (std::abs(bonus) <= kMaxOrderingBonus) {
        for (int back : {1, 2, 4})
            if (std::int16_t* row = (ss - back)->pairRow) gravityUpdate(row[i], bonus, 936);
    }
    const int half = bonus / 2;
    if (std::abs(half) <= kMaxOrderingBonus)
        if (std::int16_t* row = (ss - 6)->pairRow) gravityUpdate(row[i], half, 936);
}

void updateOrderingStats(SearchThread& tables, SearchStackEntry* ss, Move move, const Move* tried, int triedCount,
                         int bonus) {
    ss->killer = move;
    if (std::abs(bonus) <= kMaxOrderingBonus) gravityUpdate(tables.history[orderingIndex(move)], bonus, 324);
    if (move >= 1024) updatePairRows(ss, move, bonus);
    const Move previous = (ss - 1)->currentMove;
    if (previous > 1023) tables.replyMoves[orderingIndex(previous)] = move;

    const int penalty = -bonus;
    for (int k = 0; k < triedCount; ++k) {
        const Move t = tried[k];
        if (std::abs(penalty) <= kMaxOrderingBonus) gravityUpdate(tables.history[orderingIndex(t)], penalty, 324);
        if (t > 1023) updatePairRows(ss, t, penalty);
    }
}

}  // namespace morrow
