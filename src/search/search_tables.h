// Late-move reductions of the alpha-beta search. Written only by
// buildSearchTables(), read without locks.
#pragma once

#include "search/search_parameters.h"

namespace morrow {

inline constexpr int kReductionDepths = 64;      // index min(depth, 63)
inline constexpr int kReductionMoveCounts = 64;  // index min(moveCount, 63)
inline constexpr int kDefaultCaution = 2;

// [kind: 0 non-PV, 1 PV][improving][depth][moveCount]
extern int reductions[2][2][kReductionDepths][kReductionMoveCounts];

// Fills the table; caution 0..4, higher values reduce late moves more.
void buildSearchTables(int caution);

}  // namespace morrow
