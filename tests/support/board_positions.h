// Positions for tests: heap-allocated (a Position is several MB), reset and
// filled from lists of stones.
#pragma once

#include <memory>
#include <vector>

#include "board/board_tables.h"
#include "board/position.h"

namespace morrow::test {

struct Stone {
    int x, y;
};

inline Move stoneMove(Stone s, Color c) { return makeMoveWord(makeSquare(s.x, s.y), c); }
inline Move moveX(int x, int y) { return stoneMove({x, y}, Color::X); }
inline Move moveO(int x, int y) { return stoneMove({x, y}, Color::O); }

// An empty width x height board under the given rule, X to move.
inline std::unique_ptr<Position> newPosition(int width, int height, Rule rule = Rule::ExactFive) {
    initBoardTables();
    auto pos = std::make_unique<Position>();
    pos->rule = rule;
    resetPosition(*pos, width, height);
    return pos;
}

// Plays the stones in list order, all of one colour.
inline void playStones(Position& pos, const std::vector<Stone>& stones, Color c) {
    for (Stone s : stones) makeMove(pos, stoneMove(s, c));
}

// A board with the first colour's stones played before the other's, and the
// given side to move.
inline std::unique_ptr<Position> positionWith(int width, int height, Color first, const std::vector<Stone>& firstStones,
                                              const std::vector<Stone>& otherStones, Color toMove,
                                              Rule rule = Rule::ExactFive) {
    auto pos = newPosition(width, height, rule);
    playStones(*pos, firstStones, first);
    playStones(*pos, otherStones, oppositeColor(first));
    setSideToMove(*pos, toMove);
    return pos;
}

}  // namespace morrow::test
