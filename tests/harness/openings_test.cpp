// Points and openings as text: the x,y reader (which also tells an engine's
// move line, isMoveLine), openings files in either notation and the fit of
// an opening on a board.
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
    const OpeningsRead read = readOpenings(file, 15);
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.openings.size(), 2u);
    EXPECT_EQ(read.openings[0], (Opening{{7, 7}, {8, 8}, {6, 8}}));
    EXPECT_EQ(formatStones(read.openings[1]), "10,10 9,9");

    const struct {
        const char* line;
        const char* error;
    } bad[] = {
        {"7,7 8", "line 2: not a list of x,y stones: 7,7 8"},
        {"7,7 8,x", "line 2: not a list of x,y stones: 7,7 8,x"},
        {"7,7,1", "line 2: not a list of x,y stones: 7,7,1"},
        {"-1,3", "line 2: not a list of x,y stones: -1,3"},
        {"7;7", "line 2: not a list of x,y stones: 7;7"},
        {"15,3", "line 2: stone 15,3 is off the 15 x 15 board"},
        {"3,3 4,4 3,3", "line 2: stone 3,3 is on a square taken before"},
    };
    for (const auto& c : bad) {
        std::istringstream badFile(std::string("7,7 8,8\n") + c.line + "\n8,8\n");
        const OpeningsRead badRead = readOpenings(badFile, 15);
        EXPECT_EQ(badRead.error, c.error) << c.line;
        EXPECT_EQ(badRead.openings.size(), 1u) << "reading stops at the bad line";
    }
}

// Offset files as other match runners write them: CR LF line ends, no line
// end after the last line, signed offsets from the centre.
constexpr const char* kOffsetFile = "8,-3, 6,-4, 5,-4, 4,-3, 2,-8, -1,-5\r\n6,6, 4,6\r\n\r\n# a comment\r\n-1,3, 0,0";

TEST(Openings, OffsetFilesAreReadAgainstTheCentreOfTheBoard) {
    std::istringstream file(kOffsetFile);
    const OpeningsRead read = readOpenings(file, 20);
    EXPECT_EQ(read.error, "");
    ASSERT_EQ(read.openings.size(), 3u);
    EXPECT_EQ(formatStones(read.openings[0]), "18,7 16,6 15,6 14,7 12,2 9,5");
    EXPECT_EQ(formatStones(read.openings[1]), "16,16 14,16");
    EXPECT_EQ(formatStones(read.openings[2]), "9,13 10,10");  // the last line, with no line end

    // The centre of an odd board is size / 2 as well; a stone off it is named with its offset.
    std::istringstream small(kOffsetFile);
    EXPECT_EQ(readOpenings(small, 15).error, "line 1: stone 15,4 (offset 8,-3) is off the 15 x 15 board");
}

TEST(Openings, AnOffsetLineThatIsNotPairsOfSignedNumbersIsRefused) {
    const struct {
        const char* line;
        const char* error;
    } bad[] = {
        {"1,2, 3", "line 2: not a list of dx,dy offsets from the centre: 1,2, 3"},
        {"1,x, 2,2", "line 2: not a list of dx,dy offsets from the centre: 1,x, 2,2"},
        {"+1,2", "line 2: not a list of dx,dy offsets from the centre: +1,2"},
        {"1,2 3,4", "line 2: not a list of dx,dy offsets from the centre: 1,2 3,4"},
        {"1,2,, 3,4", "line 2: not a list of dx,dy offsets from the centre: 1,2,, 3,4"},
        {"0,0, 1,-1, 0,0", "line 2: stone 7,7 (offset 0,0) is on a square taken before"},
        {"-8,0", "line 2: stone -1,7 (offset -8,0) is off the 15 x 15 board"},
    };
    for (const auto& c : bad) {
        std::istringstream file(std::string("0,0, 1,1\r\n") + c.line + "\r\n-1,-1");
        const OpeningsRead read = readOpenings(file, 15);
        EXPECT_EQ(read.error, c.error) << c.line;
        EXPECT_EQ(read.openings.size(), 1u) << "reading stops at the bad line";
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
