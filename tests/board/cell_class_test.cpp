/*
 * Checks how the four pattern codes of a square, one per line direction, combine into one threat
 * class. The table is built once for the suite and the tests only read it: first by hand-picked
 * code sets in every order, then over the whole index range, and last through pattern slots that
 * hold codes for both colours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "board/board_tables.h"
#include "board/cell_class.h"

namespace morrow {
namespace {

class CellClassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initBoardTables(); }
};

struct ClassCase {
    std::array<unsigned, 4> codes;
    CellClass expected;
};

TEST_F(CellClassTest, ClassesOfCodeCombinations) {
    // More codes can raise the class: Four alone gives ClassFour, a SplitOpenThree beside it
    // ClassFourThree, a second Four ClassWinningFour.
    const ClassCase cases[] = {
        {{Four, Nothing, Nothing, Nothing}, ClassFour},
        {{Four, SplitOpenThree, Nothing, Nothing}, ClassFourThree},
        {{Four, Four, Nothing, Nothing}, ClassWinningFour},
        {{SplitOpenThree, OpenThree, Nothing, Nothing}, ClassDoubleThree},
        {{ClosedThree, SplitOpenThree, Nothing, Nothing}, ClassThreeCombo},
        {{ClosedThree, Nothing, Nothing, Nothing}, ClassNone},
        {{ClosedThree, ClosedThree, Nothing, Nothing}, ClassThreeCombo},
        {{Four, ClosedThree, Nothing, Nothing}, ClassFourPlus},
        {{FourWithThree, Nothing, Nothing, Nothing}, ClassFourPlus},
        {{DoubleClosedThree, Nothing, Nothing, Nothing}, ClassThreeCombo},
        {{Overline, Overline, Overline, Overline}, ClassNone},
        {{ExistingFive, Five, OpenFour, Four}, ClassHasFive},
        {{Occupied, Occupied, Occupied, Occupied}, ClassNone},
        {{Nothing, Nothing, Nothing, Nothing}, ClassNone},
        {{OpenThree, Nothing, Nothing, Nothing}, ClassThree},
        {{Five, OpenFour, Nothing, Nothing}, ClassFive},
        {{OpenFour, Nothing, Nothing, Nothing}, ClassWinningFour},
        {{ForbiddenOverline, OpenFour, Nothing, Nothing}, ClassForbidden},
        {{ForbiddenDoubleFour, Nothing, Nothing, Nothing}, ClassForbidden},
        {{FourWithThree, Four, Nothing, Nothing}, ClassWinningFour},
        {{FourWithThree, OpenThree, Nothing, Nothing}, ClassFourThree},
        {{ClosedThree, SplitOpenThree, OpenThree, Nothing}, ClassDoubleThree},
    };
    for (const ClassCase& c : cases) {
        std::array<unsigned, 4> codes = c.codes;
        // The class depends only on the multiset of the four codes.
        std::sort(codes.begin(), codes.end());
        // Starting from the sorted order, next_permutation visits each distinct order once, and
        // the do-while covers that first order too. One Four and three Nothing make 4 orders, four
        // equal codes just 1.
        do {
            EXPECT_EQ(lookupCellClass(cellClassIndex(codes[0], codes[1], codes[2], codes[3])), c.expected)
                << codes[0] << " " << codes[1] << " " << codes[2] << " " << codes[3];
        } while (std::next_permutation(codes.begin(), codes.end()));
    }
}

TEST_F(CellClassTest, IndicesWithCodesBeyondTheLastAreZero) {
    for (std::uint32_t index = 0; index < kCellClassTableSize; ++index) {
        bool beyond = false;
        // Each direction owns 4 bits of the index, so 0x0F00 holds 15 in direction 2. One value
        // past the last code, in any direction, is enough.
        for (int d = 0; d < kDirectionCount; ++d) beyond |= ((index >> (4 * d)) & 15) >= kPatternCodeCount;
        if (beyond) {
            ASSERT_EQ(lookupCellClass(index), ClassNone) << index;
        }
    }
}

TEST_F(CellClassTest, ClassOfSlotsReadsTheRequestedColour) {
    PatternEntry slots[kDirectionCount];
    for (PatternEntry& slot : slots) slot = kUnclassifiedEntry;
    // X gets two codes and O a lone Five in another direction, so reading the wrong colour would
    // change both results.
    slots[0].code[sideIndex(Color::X)] = Four;
    slots[2].code[sideIndex(Color::X)] = OpenThree;
    slots[3].code[sideIndex(Color::O)] = Five;
    EXPECT_EQ(cellClassOfSlots(slots, Color::X), ClassFourThree);
    EXPECT_EQ(cellClassOfSlots(slots, Color::O), ClassFive);
}

}  // namespace
}  // namespace morrow
