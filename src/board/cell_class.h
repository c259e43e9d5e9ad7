// Cell classes: the four per-direction pattern codes of one colour on one
// square folded into a single threat class, by lookup in a 64 KB table.
#pragma once

#include <cstdint>

#include "board/pattern_table.h"
#include "board/types.h"

namespace morrow {

enum CellClass : std::uint8_t {
    ClassNone = 0,         // nothing notable; also every occupied square outside a five
    ClassForbidden = 1,    // only from the reserved codes 5 and 6
    ClassThreeCombo = 2,   // two closed threes, closed plus open three, or a double closed three
    ClassThree = 3,        // one open three
    ClassFour = 4,         // one four
    ClassFourPlus = 5,     // a four with a closed three, or a four leaving a three in its line
    ClassDoubleThree = 6,  // two or more open threes
    ClassFourThree = 7,    // one four and at least one open three
    ClassWinningFour = 8,  // open four, two fours in one line, or fours in two lines
    ClassFive = 9,         // makes exactly five
    ClassHasFive = 10,     // the occupied square is part of an exact five
};

inline constexpr int kCellClassCount = 11;
inline constexpr std::uint32_t kCellClassTableSize = 1u << 16;

// Table index of four pattern codes (directions 0..3); codes must be 0..15.
constexpr std::uint32_t cellClassIndex(unsigned c0, unsigned c1, unsigned c2, unsigned c3) {
    return c0 | (c1 << 4) | (c2 << 8) | (c3 << 12);
}

// The class rule itself (what the table holds for codes 0..13).
CellClass classifyCodes(const std::uint8_t codes[kDirectionCount]);

namespace detail {
extern std::uint8_t cellClassTable[kCellClassTableSize];
}  // namespace detail

// Requires initBoardTables() to have run.
inline CellClass lookupCellClass(std::uint32_t index) {
    return static_cast<CellClass>(detail::cellClassTable[index & (kCellClassTableSize - 1)]);
}

// Class of a square for colour c from its four pattern slots (direction order).
inline CellClass cellClassOfSlots(const PatternEntry slots[kDirectionCount], Color c) {
    const int s = sideIndex(c);
    return lookupCellClass(cellClassIndex(slots[0].code[s], slots[1].code[s], slots[2].code[s], slots[3].code[s]));
}

// Fills the cell-class table; called once by initBoardTables().
void buildCellClassTable();

}  // namespace morrow
