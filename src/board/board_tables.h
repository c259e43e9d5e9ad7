// The process-wide read-only board tables (line patterns, update masks, cell
// classes).
#pragma once

namespace morrow {

// Builds every board table exactly once; safe to call from any thread and any
// number of times. Must run before the first Position is reset.
void initBoardTables();

}  // namespace morrow
