/*
 * Combines the pattern codes of a cell's directions into one class and precomputes the result for
 * every table index. An index packs one 4-bit code per direction, direction 0 lowest. The table
 * holds zeros until buildCellClassTable has run, so that must come before any lookup.
 */
#include "board/cell_class.h"

namespace morrow {

namespace detail {
alignas(64) std::uint8_t cellClassTable[kCellClassTableSize];
}  // namespace detail

// Counts how often each code occurs, then returns at the first test that holds, so the order of
// the tests is their ranking. One Four with one ClosedThree gives ClassFourPlus, which the
// ClassFour test would hide if it came earlier.
CellClass classifyCodes(const std::uint8_t codes[kDirectionCount]) {
    int n[16] = {};
    for (int d = 0; d < kDirectionCount; ++d) ++n[codes[d] & 15];
    const int fours = n[Four] + n[FourWithThree];
    const int openThrees = n[SplitOpenThree] + n[OpenThree];
    if (n[ExistingFive] >= 1) return ClassHasFive;
    if (n[Five] >= 1) return ClassFive;
    if (n[ForbiddenOverline] + n[ForbiddenDoubleFour] >= 1) return ClassForbidden;
    if (n[OpenFour] >= 1 || fours >= 2) return ClassWinningFour;
    if (fours == 1 && openThrees >= 1) return ClassFourThree;
    if (fours == 0 && openThrees >= 2) return ClassDoubleThree;
    if ((n[ClosedThree] + n[DoubleClosedThree] >= 1 && n[Four] >= 1) || n[FourWithThree] >= 1) return ClassFourPlus;
    if (n[ClosedThree] >= 1 && (openThrees == 1 || n[ClosedThree] >= 2)) return ClassThreeCombo;
    if (n[DoubleClosedThree] >= 1) return ClassThreeCombo;
    if (n[Four] == 1) return ClassFour;
    if (openThrees == 1) return ClassThree;
    return ClassNone;
}

void buildCellClassTable() {
    for (std::uint32_t index = 0; index < kCellClassTableSize; ++index) {
        std::uint8_t codes[kDirectionCount];
        bool valid = true;
        for (int d = 0; d < kDirectionCount; ++d) {
            // Index 0x21 gives code 1 for direction 0 and code 2 for direction 1.
            codes[d] = static_cast<std::uint8_t>((index >> (4 * d)) & 15);
            valid &= codes[d] < kPatternCodeCount;
        }
        detail::cellClassTable[index] = valid ? classifyCodes(codes) : ClassNone;
    }
}

}  // namespace morrow
