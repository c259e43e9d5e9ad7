// Self-play's use of the engine's search, in-process on one search thread:
// start-up, the reset between games, one search of a position with a node
// limit, and the root's candidate moves. Every call into the search and
// the thread pool is made here.
#pragma once

#include <cstdint>
#include <vector>

#include "board/position.h"
#include "board/types.h"

namespace morrow::selfplay {

// Builds the board and search tables, one search thread and a hash table
// of the engine's start-up size. Once per process, before any search.
void startEngine();

// Forgets everything earlier searches left behind (the hash table), so
// that a game depends on nothing played before it.
void clearEngineMemory();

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
SearchOutcome searchPosition(const Position& pos, std::int64_t nodes, int leading);

}  // namespace morrow::selfplay
