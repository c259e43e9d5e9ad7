// Small rules shared by the alpha-beta search and the threat search: score
// conversions, table-entry tests and the full-board test.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"
#include "engine/transposition_table.h"
#include "search/search_parameters.h"

namespace morrow {

// Score at ply of a quickResult answer n (n > 0: the side to move wins in n
// plies, n < 0: it loses): a five made at the next ply from the root scores
// kValueWin - 1, like a win found by the search.
constexpr Value scoreFromQuickResult(int n, int ply) { return n > 0 ? kValueNone - ply - n : ply - n - kValueNone; }

// A proven result is saved as this many plies deeper than it was searched,
// so that the results of searches as deep do not replace it.
inline constexpr int kProvenDepthBonus = 6;

// The depth a proven result is saved at; the table saturates it.
constexpr int provenDepth(int depth) { return depth + kProvenDepthBonus; }

constexpr bool boundContains(std::uint8_t bound, Bound wanted) { return (bound & wanted) != 0; }

// Scores a table value may take to be used: none and infinity are outside.
constexpr bool isUsableValue(Value v) { return v >= -kValueWin && v <= kValueWin; }

// No empty square left, counting the stone of a pending key-only move.
inline bool isBoardFull(const Position& pos) {
    const std::uint64_t stones = pos.stoneCount + (currentState(pos).pendingMove != 0 ? 1 : 0);
    return stones == std::uint64_t{pos.width} * pos.height;
}

}  // namespace morrow
