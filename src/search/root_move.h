// A candidate move at the root of a search, with its score in the current and
// the previous iteration and its principal variation.
#pragma once

#include <cstdint>
#include <vector>

#include "board/types.h"

namespace morrow {

struct RootMove {
    explicit RootMove(Move move) : pv{move} {}

    Value score = -kValueInfinite;
    Value previousScore = -kValueInfinite;
    bool duplicate = false;  // reaches the same position as an earlier root move, up to symmetry
    std::vector<Move> pv;    // pv[0] is the root move itself; the move 0 stands for no move
};

}  // namespace morrow
