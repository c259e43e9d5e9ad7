#include "board/board_tables.h"

#include <mutex>

#include "board/cell_class.h"
#include "board/pattern_table.h"

namespace morrow {

void initBoardTables() {
    static std::once_flag built;
    std::call_once(built, [] {
        buildPatternTables();
        buildCellClassTable();
    });
}

}  // namespace morrow
