#include <gtest/gtest.h>

#include "board/board_tables.h"
#include "board/pattern_table.h"
#include "board/positional_weight.h"
#include "support/line_window.h"

namespace morrow {
namespace {

using test::windowFromText;

Window swapColours(Window w) {
    for (int k = 0; k < kWindowCells; ++k) {
        const Color c = windowCell(w, k);
        if (c == Color::X) w = withWindowCell(w, k, Color::O);
        if (c == Color::O) w = withWindowCell(w, k, Color::X);
    }
    return w;
}

const PatternTables& exactFive() { return patternTablesFor(Rule::ExactFive); }

class PositionalWeightTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initBoardTables(); }
};

struct WeightCase {
    const char* window;
    int weightX;
    int weightO;
};

TEST_F(PositionalWeightTest, ReferenceWindows) {
    const WeightCase cases[] = {
        {"...........", 142, 142},
        {".....x.....", 142, 77},  // see OtherColourAtTheCentre
        {".....o.....", 77, 142},
        {"....x......", 99, 86},
        {"#####......", 26, 26},
        {"#####.#####", 0, 0},
        {"..........#", 138, 138},
        {"#..........", 141, 141},
        {"xxxxx......", 7, 92},
        // One X stone at cell k.
        {"x..........", 119, 141}, {".x.........", 114, 128}, {"..x........", 109, 115},
        {"...x.......", 104, 102}, {"......x....", 99, 86}, {".......x...", 104, 99},
        {"........x..", 109, 112}, {".........x.", 114, 125}, {"..........x", 119, 138},
        // Walls on cells 0..j and on cells j..10.
        {"##.........", 113, 113}, {"###........", 85, 85}, {"####.......", 57, 57},
        {".........##", 110, 110}, {"........###", 82, 82}, {".......####", 54, 54},
        {"......#####", 26, 26},
    };
    for (const WeightCase& c : cases) {
        const PatternEntry e = lookupPattern(exactFive(), windowFromText(c.window));
        EXPECT_EQ(patternWeight(e, Color::X), c.weightX) << c.window;
        EXPECT_EQ(patternWeight(e, Color::O), c.weightO) << c.window;
    }
}

// The evaluation only reads a colour's weight under its own stone. Under the
// other colour's stone the centre reads as that stone, which blocks every
// own segment and leaves five blocking values of 15 plus the open-side 2.
TEST_F(PositionalWeightTest, OtherColourAtTheCentre) {
    EXPECT_EQ(positionalWeight(windowFromText(".....x....."), Color::O), 5 * 15 + 2);
    // With an own stone next to it only the segment after the centre still blocks.
    EXPECT_EQ(positionalWeight(windowFromText("....ox....."), Color::O), 15);
}

// Every window, walls anywhere included: the table agrees with the direct
// sum, is symmetric under exchanging the colours, ignores a colour's own stone
// at the centre and stays within a byte.
TEST_F(PositionalWeightTest, PropertiesOverAllWindows) {
    const Window step = std::getenv("MORROW_SANITIZED") ? 61 : 1;
    long failures = 0;
    for (Window w = 0; w < kWindowCount; w += step) {
        const PatternEntry e = lookupPattern(exactFive(), w);
        const Window swapped = swapColours(w);
        const Color centre = windowCell(w, kWindowCentre);
        const Window cleared = withWindowCell(w, kWindowCentre, Color::Empty);
        bool ok = patternWeight(e, Color::X) == patternWeight(lookupPattern(exactFive(), swapped), Color::O) &&
                  (centre != Color::X || patternWeight(e, Color::X) == patternWeight(lookupPattern(exactFive(), cleared), Color::X)) &&
                  (centre != Color::O || patternWeight(e, Color::O) == patternWeight(lookupPattern(exactFive(), cleared), Color::O));
        if (w % 7 == 0) {  // the direct sum is the slow part: a fixed seventh of the windows
            const int x = positionalWeight(w, Color::X), o = positionalWeight(w, Color::O);
            ok = ok && x >= 0 && x <= 255 && o >= 0 && o <= 255 && patternWeight(e, Color::X) == x &&
                 patternWeight(e, Color::O) == o;
        }
        if (!ok && ++failures <= 10) ADD_FAILURE() << "window " << w;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace morrow
