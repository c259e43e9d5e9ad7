// Late-move reductions of the alpha-beta search, built for a caution factor
// (INFO CAUTION_FACTOR). Their owner rebuilds them only while no search
// runs; the searches read them without locks.
#pragma once

#include "search/search_parameters.h"

namespace morrow {

inline constexpr int kReductionDepths = 64;      // index min(depth, 63)
inline constexpr int kReductionMoveCounts = 64;  // index min(moveCount, 63)
inline constexpr int kDefaultCaution = 2;

struct SearchTables {
    // [kind: 0 non-PV, 1 PV][improving][depth][moveCount]
    int reductions[2][2][kReductionDepths][kReductionMoveCounts];
};

// Fills the tables for a caution of 0..4: higher values reduce late moves more.
void buildSearchTables(SearchTables& tables, int caution);

}  // namespace morrow
