// The moves a search starts from: the candidate list of the side to move,
// narrowed by the search limits and by a filter the caller hands in, and
// the reply the engine expects to its chosen move.
#pragma once

#include <functional>
#include <vector>

#include "board/position.h"
#include "engine/search_limits.h"
#include "engine/transposition_table.h"
#include "search/root_move.h"

namespace morrow {

// Candidate squares of the side to move as the root considers them: none
// with a five on the board, the forced moves when it must defend, otherwise
// its attacks followed by its quiet moves (unless the opponent's threats
// leave no time for quiet moves), the quiet ones best policy first where
// the position has a policy network. Each square once, first occurrence kept.
std::vector<Move> rootCandidates(const Position& pos);

// Narrows the root moves of an undecided position by what the caller knows
// beyond the search (the position database's filter). It may play and take
// back moves on pos but leaves it as it found it.
using RootMoveFilter = std::function<void(Position& pos, std::vector<RootMove>& rootMoves)>;

// The root moves of a search on pos: the candidates less the limits'
// excluded squares and, when the limits name search moves, only those;
// passed through the filter (when there is one) unless a quick result
// decides the position.
std::vector<RootMove> buildRootMoves(Position& pos, const SearchLimits& limits, const RootMoveFilter& filter);

// Extends a one-move principal variation by the reply the table holds,
// when that reply is one of the candidates after the move. True when the
// variation now holds more than one move.
bool extractPonderMove(RootMove& rootMove, Position& pos, TranspositionTable& table);

}  // namespace morrow
