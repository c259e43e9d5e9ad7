#include "board/pattern_table.h"

namespace morrow {

namespace detail {
alignas(64) PatternEntry patternTable[kWindowCount];
alignas(64) std::uint16_t updateMaskTable[kWindowCount];
}  // namespace detail

void buildPatternTables() {}

}  // namespace morrow
