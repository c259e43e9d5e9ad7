// The process-wide read-only board tables (line patterns and update masks per
// winning rule, cell classes).
#pragma once

#include <cstdint>

#include "board/pattern_table.h"

namespace morrow {

// The pattern and update-mask tables of a rule (under renju, of the colour
// that has black), built on the first call for them together with the shared
// cell-class table; safe to call from any thread and any number of times.
const PatternTables& patternTablesFor(Rule rule, Color black = Color::X);

// Memory held by the pattern and update-mask tables built so far (the
// tables of the other rules count from their first use on).
std::uint64_t boardTableBytes();

// Memory the rule's tables (renju's for either colour of black) will take
// when they are built; 0 once they are.
std::uint64_t unbuiltTableBytes(Rule rule);

// Builds the tables of the default rule (exactly five) and the cell-class
// table. Must run before the first Position is reset.
void initBoardTables();

}  // namespace morrow
