// The referee's five by each rule, read from rows of stones.
#include "harness/referee_board.h"

#include <gtest/gtest.h>

#include <string_view>

namespace morrow::harness {
namespace {

constexpr int kSize = 15;

// Plays a row on line 7 of a 15 x 15 board, in the direction (dx, dy) from
// its first cell: 'x' and 'X' player 1, 'o' player 2, '.' empty; a '|' first
// or last puts that end of the row on the board's edge. Returns whether the
// stone 'X', placed last, completes a winning line.
bool lastStoneWins(RefereeRule rule, std::string_view row, int dx = 1, int dy = 0) {
    RefereeBoard board(kSize, kSize, rule);
    const bool fromEdge = row.front() == '|';
    const bool toEdge = row.back() == '|';
    const std::string_view cells = row.substr(fromEdge ? 1 : 0, row.size() - (fromEdge ? 1 : 0) - (toEdge ? 1 : 0));
    const int length = static_cast<int>(cells.size());
    const int first = fromEdge ? 0 : toEdge ? kSize - length : 4;
    // A row along a diagonal starts on the edge (or ends there) in both coordinates.
    const auto at = [&](int k, int& x, int& y) {
        x = first + k * dx;
        y = dy == 0 ? 7 : (dy > 0 ? first + k : kSize - 1 - first - k);
    };
    int lastX = -1, lastY = -1;
    for (int k = 0; k < length; ++k) {
        int x, y;
        at(k, x, y);
        if (cells[k] == 'x' || cells[k] == 'o') board.place(x, y, cells[k] == 'x' ? 1 : 2);
        if (cells[k] == 'X') lastX = x, lastY = y;
    }
    board.place(lastX, lastY, 1);
    return board.makesFive(lastX, lastY);
}

TEST(RefereeBoard, CaroFiveWinsUnlessTheOtherPlayerBlocksBothEnds) {
    // A table laid out by hand:
    // clang-format off
    const struct {
        const char* row;
        bool wins;
    } cases[] = {
        {"oxxxxXo", false},   // blocked at both ends
        {"oxxXxxo", false},
        {"oxxxxX.", true},    // blocked at one end
        {".xxXxx.", true},
        {"|xxxxXo", true},    // the edge blocks nothing
        {"|xxXxxo", true},
        {"oxxXxx|", true},
        {"|xxXxx|", true},
        {"xxxxxX", false},    // an overline never wins
        {"oxxxXxxo", false},
        {"|xxxxxX.", false},
        {"oxxx.Xo", false},   // four is not five
        {"oxxxxX.o", true},   // the stone beyond the gap is no end of the five
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(lastStoneWins(RefereeRule::Caro, c.row), c.wins) << c.row;
        EXPECT_EQ(lastStoneWins(RefereeRule::Caro, c.row, 1, 1), c.wins) << c.row << " on a diagonal";
        EXPECT_EQ(lastStoneWins(RefereeRule::Caro, c.row, 1, -1), c.wins) << c.row << " on an anti-diagonal";
    }
}

TEST(RefereeBoard, ExactFiveAndFreestyleIgnoreTheEnds) {
    EXPECT_TRUE(lastStoneWins(RefereeRule::ExactFive, "oxxxxXo"));
    EXPECT_TRUE(lastStoneWins(RefereeRule::Freestyle, "oxxxxXo"));
    EXPECT_FALSE(lastStoneWins(RefereeRule::ExactFive, "xxxxxX"));
    EXPECT_TRUE(lastStoneWins(RefereeRule::Freestyle, "xxxxxX"));
}

}  // namespace
}  // namespace morrow::harness
