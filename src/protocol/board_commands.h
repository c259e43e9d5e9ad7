// Position helpers of the board commands that other commands share.
#pragma once

#include "board/position.h"

namespace morrow {

// Marks every square of the smallest rectangle that holds all stones and the
// centre square as near a stone in the current state, so that the search
// considers all of them. An empty board is left as it is.
void widenNearMaskToStones(Position& pos);

}  // namespace morrow
