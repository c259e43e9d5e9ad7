// The widening of the neighbourhood to the stones of a board set up from outside.
#include <gtest/gtest.h>

#include <memory>

#include "board/board_tables.h"
#include "board/position.h"

namespace morrow {
namespace {

class NearMaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        initBoardTables();
        resetPosition(*pos, 15);
    }
    std::unique_ptr<Position> pos = std::make_unique<Position>();
};

TEST_F(NearMaskTest, CoversTheRectangleOfTheStonesAndTheCentre) {
    makeMove(*pos, makeMoveWord(makeSquare(2, 3), Color::X));
    makeMove(*pos, makeMoveWord(makeSquare(5, 12), Color::O));
    widenNearMaskToStones(*pos);
    const PlyState& state = currentState(*pos);
    // Columns 2..7 (the centre is (7, 7)), rows 3..12.
    for (int x = 2; x <= 7; ++x) {
        for (int y = 3; y <= 12; ++y) EXPECT_TRUE(isNear(state, makeSquare(x, y))) << x << "," << y;
    }
    // Squares that neither the rectangle nor a stone's neighbourhood reaches.
    EXPECT_FALSE(isNear(state, makeSquare(8, 3)));
    EXPECT_FALSE(isNear(state, makeSquare(12, 12)));
    EXPECT_FALSE(isNear(state, makeSquare(2, 13 + 3)));
}

TEST_F(NearMaskTest, ReachesTheFarCorner) {
    makeMove(*pos, makeMoveWord(makeSquare(14, 14), Color::X));
    widenNearMaskToStones(*pos);
    EXPECT_TRUE(isNear(currentState(*pos), makeSquare(7, 7)));
    EXPECT_TRUE(isNear(currentState(*pos), makeSquare(7, 14)));
    EXPECT_TRUE(isNear(currentState(*pos), makeSquare(14, 7)));
    EXPECT_FALSE(isNear(currentState(*pos), makeSquare(6, 7)));
}

TEST_F(NearMaskTest, LeavesAnEmptyBoardAlone) {
    widenNearMaskToStones(*pos);
    EXPECT_FALSE(isNear(currentState(*pos), makeSquare(7, 7)));
}

}  // namespace
}  // namespace morrow
