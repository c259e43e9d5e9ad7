#include "board/cell_class.h"

namespace morrow {

namespace detail {
alignas(64) std::uint8_t cellClassTable[kCellClassTableSize];
}  // namespace detail

CellClass classifyCodes(const std::uint8_t[kDirectionCount]) { return ClassNone; }

void buildCellClassTable() {}

}  // namespace morrow
