// What a finished search teaches the position database: the score of every
// reported root line, stored under the position the line's move reaches, and
// for a proven best score the searched position itself.
#pragma once

#include <span>
#include <vector>

#include "board/position.h"
#include "board/types.h"
#include "database/database_record.h"
#include "search/root_move.h"

namespace morrow {

// The label of a score stored for a position: proven win or loss for the
// player who made the last move into it when the score is proven, a plain
// score otherwise.
std::uint8_t labelForScore(Value score);

// The result stored for the searched position itself when its best score
// is proven: the bitwise complement of the score (that is -score - 1), the
// label read from that stored value, and one more than the search depth.
// Database files the engine has written hold this form.
DatabaseResult searchedPositionResult(Value bestScore, int depth);

// The records of a search of pos (at its root) that reached `depth`, with
// rootMoves as the search left them (sorted, best first) and lineIndex the
// line it reached last. The searched position comes first, when the best
// score is proven; then, for each of the first multiPV root moves, the
// position after its move, with the negated score of the line and the
// search depth, or the previous iteration's score and one less for lines the
// last iteration did not reach (at depth 1 those lines are left out). Only
// scores strictly between low and high are recorded, so a line never
// searched (score -32001) gives no record.
std::vector<DatabaseRecord> recordSearch(const Position& pos, std::span<const RootMove> rootMoves, unsigned multiPV,
                                         int lineIndex, int depth, Value low, Value high);

}  // namespace morrow
