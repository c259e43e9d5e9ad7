// Positions built from lists of stones, and threat-list style move words
// written out field by field, for the generator and evaluation tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "board/position.h"
#include "board/threat_generators.h"
#include "support/board_positions.h"

namespace morrow::test {

constexpr Move colourBits(Color c) { return makeMoveWord(0, c); }
inline Square at(Stone p) { return makeSquare(p.x, p.y); }

// A move word with every threat-entry field given; keys are squares on the
// entry's line.
inline Move entryWord(Stone p, Color colour, int dir, const std::vector<Stone>& keys, int group, int cls) {
    Move word = static_cast<Move>(at(p)) | colourBits(colour) | static_cast<Move>(dir) << 12 |
                static_cast<Move>(group) << 25 | static_cast<Move>(cls) << 27;
    for (Stone k : keys) {
        const int offset = at(k) - at(p);
        EXPECT_EQ(offset % kDirectionStep[dir], 0) << "key not on the entry's line";
        word |= Move{1} << (14 + offset / kDirectionStep[dir] + 5);
    }
    return word;
}

// The same word moved to another square.
inline Move movedTo(Move word, Stone p) { return (word & ~Move{0x3FF}) | static_cast<Move>(at(p)); }

inline Move bare(Stone p, Color colour) { return static_cast<Move>(at(p)) | colourBits(colour); }

inline std::vector<Move> movesOf(const ScoredMove* begin, const ScoredMove* end) {
    std::vector<Move> moves;
    for (const ScoredMove* it = begin; it != end; ++it) moves.push_back(it->move);
    return moves;
}

template <typename Generator>
std::vector<Move> generate(const Position& pos, Generator gen) {
    std::vector<ScoredMove> out(kMaxForcingMoves);
    return movesOf(out.data(), gen(pos, out.data()));
}

inline std::vector<Move> sorted(std::vector<Move> moves) {
    std::sort(moves.begin(), moves.end());
    return moves;
}

// Whether moves is the concatenation of the chunks in some order: threat-list
// order is an outcome of the update history, the order inside each chunk is not.
inline bool isChunksInSomeOrder(const std::vector<Move>& moves, std::vector<std::vector<Move>> chunks) {
    std::sort(chunks.begin(), chunks.end());
    do {
        std::vector<Move> joined;
        for (const auto& chunk : chunks) joined.insert(joined.end(), chunk.begin(), chunk.end());
        if (joined == moves) return true;
    } while (std::next_permutation(chunks.begin(), chunks.end()));
    return false;
}

// The empty on-board squares within two cells of a stone, or three cells away
// along one of the eight line directions, x-major with y increasing.
inline std::vector<Square> neighbourhoodOf(const Position& pos) {
    std::vector<Square> squares;
    for (int x = 0; x < static_cast<int>(pos.width); ++x)
        for (int y = 0; y < static_cast<int>(pos.height); ++y) {
            if (cellAt(pos, makeSquare(x, y)) != 0) continue;
            bool near = false;
            for (int dx = -3; dx <= 3 && !near; ++dx)
                for (int dy = -3; dy <= 3 && !near; ++dy) {
                    const int sx = x + dx, sy = y + dy;
                    const bool inReach = (std::abs(dx) <= 2 && std::abs(dy) <= 2) ||
                                         ((dx == 0 || std::abs(dx) == 3) && (dy == 0 || std::abs(dy) == 3));
                    near = inReach && sx >= 0 && sy >= 0 && sx < static_cast<int>(pos.width) &&
                           sy < static_cast<int>(pos.height) && cellAt(pos, makeSquare(sx, sy)) != 0;
                }
            if (near) squares.push_back(makeSquare(x, y));
        }
    return squares;
}

}  // namespace morrow::test
