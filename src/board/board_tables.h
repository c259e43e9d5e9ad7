// The process-wide read-only board tables: the view tables of the four line
// rules and the positional weights (pattern_table.h), which every rule's
// tables are made of, and the cell classes. About 9 MB in all, built at
// start-up, so that a change of rule never waits for a table.
#pragma once

#include <cstdint>

#include "board/pattern_table.h"

namespace morrow {

// The pattern tables of a rule (under renju, of the colour that has black);
// safe to call from any thread and any number of times.
const PatternTables& patternTablesFor(Rule rule, Color black = Color::X);

// Memory the tables hold.
std::uint64_t boardTableBytes();

// Builds every table. Must run before the first Position is reset; later
// calls change nothing.
void initBoardTables();

}  // namespace morrow
