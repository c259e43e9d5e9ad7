// Positions for tests: heap-allocated (a Position is several MB) and reset.
#pragma once

#include <memory>

#include "board/position.h"

namespace morrow::test {

inline std::unique_ptr<Position> newPosition(int width, int height, Rule rule = Rule::ExactFive) {
    auto pos = std::make_unique<Position>();
    pos->rule = rule;
    resetPosition(*pos, width, height);
    return pos;
}

inline Move moveX(int x, int y) { return makeMoveWord(makeSquare(x, y), Color::X); }
inline Move moveO(int x, int y) { return makeMoveWord(makeSquare(x, y), Color::O); }

}  // namespace morrow::test
