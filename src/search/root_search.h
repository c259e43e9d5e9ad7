// The root of a search: the candidate list a search starts from, the
// known-result filter over it, the clearing of the search state, and the
// reply the engine expects to its chosen move.
#pragma once

#include <vector>

#include "board/position.h"
#include "engine/search_limits.h"
#include "engine/thread_pool.h"
#include "search/root_move.h"

namespace morrow {

class GameController;

// Candidate squares of the side to move as the root considers them: none
// with a five on the board, the forced moves when it must defend, otherwise
// its attacks followed by its quiet moves (unless the opponent's threats
// leave no time for quiet moves). Each square once, first occurrence kept.
std::vector<Move> rootCandidates(const Position& pos);

// The root moves of a search on pos: the candidates less the limits'
// excluded squares and, when the limits name search moves, only those;
// filtered by known results when no quick result decides the position.
std::vector<RootMove> buildRootMoves(Position& pos, const SearchLimits& limits, GameController* controller);

// Scores every root move by the quick result after it, bounded by a result
// the controller's database has proven for the position it reaches (when the
// database is in use), and marks moves that reach a position an earlier one
// reaches (up to the board's symmetries).
// When the best of them is not lost, keeps only the moves as good as the
// best and drops the duplicates. The scores only decide this filtering.
void filterRootMoves(Position& pos, std::vector<RootMove>& rootMoves, GameController* controller);

// Forgets the move-ordering statistics of every thread and the main thread's
// score and time-shrink memory of the previous search.
void clearSearch(ThreadPool& pool);

// Extends a one-move principal variation by the reply the transposition
// table holds, when that reply is one of the candidates after the move.
// True when the variation now holds more than one move.
bool extractPonderMove(RootMove& rootMove, Position& pos);

}  // namespace morrow
