// Self-play's use of the engine's search, in-process on one search thread:
// one search of a position with a node limit, and what self-play keeps of
// it. Every search self-play runs is made here.
#pragma once

#include <cstdint>
#include <vector>

#include "board/position.h"
#include "board/types.h"
#include "search/search_engine.h"

namespace morrow::selfplay {

struct SearchOutcome {
    Move best = kNoMove;  // kNoMove when the side to move has no move
    Value score = 0;      // from the side to move's point of view
    int depth = 0;        // the deepest iteration completed
    // The root moves in the search's final order, best first, at most as
    // many as asked for: the moves a random ply chooses among.
    std::vector<Move> leading;
};

// Searches the position, the side to move being X, up to the node count;
// keeps the first `leading` root moves of the final order.
SearchOutcome searchPosition(SearchEngine& engine, const Position& pos, std::int64_t nodes, int leading);

}  // namespace morrow::selfplay
