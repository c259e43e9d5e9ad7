#include "database/root_move_filter.h"

#include <algorithm>
#include <set>
#include <span>

#include "board/evaluation.h"
#include "database/database_record.h"

namespace morrow {

void filterRootMoves(Position& pos, std::vector<RootMove>& rootMoves, const AttachedDatabase* database) {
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
        const auto [seen, isNew] = seenKeys.insert(std::move(key));
        if (!isNew) {
            rootMove.duplicate = true;
            undoMove(pos, moveSquare(move));
            continue;
        }
        // The quick result is the opponent's: a win for them is a loss for this move.
        const int n = quickResult(pos);
        rootMove.score = n > 0 ? n - kValueNone : n < 0 ? n + kValueNone : 0;
        // A result the database has proven for the position after the move,
        // stored from the point of view of the player who made it.
        if (rootMove.score <= 0 && database) {
            if (const std::optional<DatabaseResult> stored = database->lookup(*seen)) {
                if (stored->label == kLabelLoss) rootMove.score = std::min<Value>(rootMove.score, -stored->value);
                if (stored->label == kLabelWin) rootMove.score = std::max<Value>(rootMove.score, -stored->value);
            }
        }
        undoMove(pos, moveSquare(move));
        best = std::max(best, rootMove.score);
    }
    if (best < 0) return;
    std::erase_if(rootMoves, [best](const RootMove& m) { return !m.duplicate && m.score < best; });
    std::erase_if(rootMoves, [](const RootMove& m) { return m.duplicate; });
}

RootMoveFilter rootMoveFilter(const AttachedDatabase* database) {
    return [database](Position& pos, std::vector<RootMove>& rootMoves) { filterRootMoves(pos, rootMoves, database); };
}

}  // namespace morrow
