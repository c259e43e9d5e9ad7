// Static evaluation from the class counters and the incremental evalSum, the
// quick win test that recognises positions decided within a few plies, and
// the test whether the side to move must defend.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace morrow {

// From the side to move's point of view, without any threat test.
Value evaluate(const Position& pos);

// kValueInfinite - n for a win in n plies, -(kValueInfinite - n) for a loss in
// n plies, else evaluate().
Value evaluateWithQuickTest(Position& pos);

// n > 0: the side to move wins in n plies; -n: it loses in n plies; 0: not
// decided. Plays and takes back forced replies; leaves the position exactly
// as it found it.
int quickResult(Position& pos);

// Whether the opponent's threats outrank the side to move's own.
bool mustDefend(const Position& pos);

// Whether the opponent would have to defend were it to move now.
bool opponentMustDefend(const Position& pos);

}  // namespace morrow
