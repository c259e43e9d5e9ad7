#include "search/search_tables.h"

#include <algorithm>
#include <cmath>

namespace morrow {

namespace {

// Nearest integer, halves away from zero; the offset is the largest double
// below one half, so that values just under a half round down.
int roundHalfAway(double x) {
    return static_cast<int>(x + std::copysign(0.49999999999999994, x));
}

}  // namespace

void buildSearchTables(SearchTables& tables, int caution) {
    tables = SearchTables{};  // depth 0 and move 0 reduce nothing
    auto& reductions = tables.reductions;
    const double factor = 1.0 / (caution * -kReductionCautionStep + kReductionDivisorBase);
    for (int d = 1; d < kReductionDepths; ++d) {
        for (int m = 2; m < kReductionMoveCounts; ++m) {
            const int v = roundHalfAway(std::log(m) * (std::log(d) * factor));
            reductions[0][0][d][m] = v + kNotImprovingExtraReduction;
            reductions[0][1][d][m] = v;
            reductions[1][0][d][m] = reductions[1][1][d][m] = std::max(v - kPvReductionCut, 0);
        }
        reductions[0][0][d][1] = 1;
        reductions[0][1][d][1] = reductions[1][0][d][1] = reductions[1][1][d][1] = 0;
    }
}

}  // namespace morrow
