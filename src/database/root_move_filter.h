// The position database's filter over the root moves of a search: moves
// that reach one position up to the board's symmetries count once, and the
// quick results and the results the database has proven decide which moves
// are worth searching.
#pragma once

#include <vector>

#include "board/position.h"
#include "database/attached_database.h"
#include "search/root_move.h"
#include "search/root_moves.h"

namespace morrow {

// Scores every root move by the quick result after it, bounded by a result
// the database has proven for the position it reaches (when a database is
// given and in use), and marks moves that reach a position an earlier one
// reaches (up to the board's symmetries). When the best of them is not lost,
// keeps only the moves as good as the best and drops the duplicates. The
// scores only decide this filtering.
void filterRootMoves(Position& pos, std::vector<RootMove>& rootMoves, const AttachedDatabase* database);

// The filter as a search takes it; database may be null (no stored results).
RootMoveFilter rootMoveFilter(const AttachedDatabase* database);

}  // namespace morrow
