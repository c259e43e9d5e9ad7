// The per-ply record of the search and the stack the root search builds of
// them, plus the zero-terminated principal-variation buffers nodes write.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

namespace morrow {

// A move the search made: none (0) and the pass (kPassMove) carry no colour bits.
constexpr bool isRealMove(Move m) { return (m & ~kMoveSquareMask) != 0; }

// A principal variation from any node fits: a node at ply p writes at most
// kMaxSearchPly - p moves, and the buffer keeps room for the terminating 0.
inline constexpr int kPvCapacity = kMaxSearchPly + 1;

struct SearchStackEntry {
    int ply;                // distance from the root plus 1; 0 before the root
    Value staticEval;       // kValueNone when not evaluated
    int historyScore;       // combined history of the move searched from here
    int moveCount;          // moves searched so far at this node
    Move currentMove;       // kPassMove for a pass, 0 for none
    Move excludedMove;      // move skipped during a singular test
    Move killer;            // last move that cut off at this ply
    Move* pv;               // where this node writes its zero-terminated PV
    std::int16_t* pairRow;  // pairHistory row of the move made from here; null for a pass or none
};

// Entries before the root: a node reads back as far as ss - 6, and the
// pair-history update of its parent's move as far as ss - 7.
inline constexpr int kEntriesBeforeRoot = 7;
// Entries after the root: plies 2..128. A node at ply 128 still clears the
// history score of ss + 2 before it notices the ply limit, so two spare
// entries follow the last ply.
inline constexpr int kEntriesAfterRoot = kMaxSearchPly - 1;
inline constexpr int kSpareEntries = 2;

struct SearchStack {
    SearchStackEntry entries[kEntriesBeforeRoot + 1 + kEntriesAfterRoot + kSpareEntries];

    SearchStackEntry* root() { return entries + kEntriesBeforeRoot; }
};

// Every field zero; the root gets ply 1 and each later entry one more, the
// entries before the root keep ply 0.
void initSearchStack(SearchStack& stack);

// dst = m followed by the moves of src up to its terminating 0 (a null src
// is an empty line); dst ends with 0.
inline void writePv(Move* dst, Move m, const Move* src) {
    *dst++ = m;
    if (src)
        while (*src) *dst++ = *src++;
    *dst = 0;
}

}  // namespace morrow
