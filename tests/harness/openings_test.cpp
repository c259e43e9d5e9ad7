// Points and openings as text: the x,y reader (which also tells an engine's
// move line, isMoveLine), openings files and the fit of an opening on a board.
#include "harness/openings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace morrow::harness {
namespace {

TEST(Points, OnlyTwoUnsignedDecimalsJoinedByACommaAreAPoint) {
    struct Case {
        const char* text;
        bool point;
        int x, y;
    };
    const Case cases[] = {
        {"7,7", true, 7, 7},
        {"0,19", true, 0, 19},
        {"007,10", true, 7, 10},
        {"123,4567", true, 123, 4567},  // off any board, but a point: the referee judges the square
        {"7,7,1", false, 0, 0},
        {"7,", false, 0, 0},
        {",7", false, 0, 0},
        {"7", false, 0, 0},
        {"-1,3", false, 0, 0},
        {"+1,3", false, 0, 0},
        {" 7,7", false, 0, 0},
        {"7,7 ", false, 0, 0},
        {"7,7\r", false, 0, 0},
        {"7 ,7", false, 0, 0},
        {"0x7,7", false, 0, 0},
        {"99999999999,1", false, 0, 0},  // too large for an int
        {"2147483648,1", false, 0, 0},
        {"OK", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Point> point = parsePoint(c.text);
        ASSERT_EQ(point.has_value(), c.point);
        if (c.point) {
            EXPECT_EQ(*point, (Point{c.x, c.y}));
        }
    }
}

TEST(Openings, FileReadSkipsCommentsAndBlankLinesAndStopsAtABadLine) {
    std::istringstream file("# two openings\n7,7 8,8 6,8\n\n  \t\n10,10\t9,9\r\n");
    const OpeningsRead read = readOpenings(file);
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.openings.size(), 2u);
    EXPECT_EQ(read.openings[0], (Opening{{7, 7}, {8, 8}, {6, 8}}));
    EXPECT_EQ(formatStones(read.openings[1]), "10,10 9,9");

    for (const char* bad : {"7,7 8", "7,7 8,x", "7,7,1", "-1,3", "7;7"}) {
        std::istringstream badFile(std::string("7,7\n") + bad + "\n8,8\n");
        const OpeningsRead badRead = readOpenings(badFile);
        EXPECT_EQ(badRead.error.rfind("line 2: ", 0), 0u) << bad << ": " << badRead.error;
    }
}

TEST(Openings, FitsBoardOnlyWithEveryStoneOnItAndNoSquareTwice) {
    EXPECT_TRUE(fitsBoard({{0, 0}, {14, 14}}, 15));
    EXPECT_FALSE(fitsBoard({{0, 0}, {15, 3}}, 15));
    EXPECT_FALSE(fitsBoard({{3, 15}}, 15));
    EXPECT_FALSE(fitsBoard({{7, 7}, {8, 8}, {7, 7}}, 15));
}

}  // namespace
}  // namespace morrow::harness
