/*
 * Checks the reductions that buildSearchTables writes for caution levels 0 to 4. The array is
 * indexed by node kind (0 for non-PV, 1 for PV), improving flag, depth and move count. Sample
 * cells are compared with a formula recomputed here, the edges with fixed values, and the rest by
 * their order. The tests read the live table through a reference, so values needed after another
 * build must be copied first.
 */
#include "search/search_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "search/search_parameters.h"

namespace morrow {
namespace {

class SearchTablesTest : public ::testing::Test {
protected:
    void build(int caution) { buildSearchTables(*tables, caution); }

    std::unique_ptr<SearchTables> tables = std::make_unique<SearchTables>();
    // Declared after tables because members are initialised in that order. As a reference to the
    // array itself it keeps the extents, so sizeof reductions covers the whole table.
    const decltype(SearchTables::reductions)& reductions = tables->reductions;
};

// The improving non-PV reduction as the tuned constants define it:
// log(moveCount) x log(depth) / divisor, rounded to the nearest ply.
int modelReduction(int caution, int depth, int moveCount) {
    const double divisor = kReductionDivisorBase - caution * kReductionCautionStep;
    return static_cast<int>(std::lround(std::log(moveCount) * std::log(depth) / divisor));
}

TEST_F(SearchTablesTest, SampleReductionsForEachCaution) {
    for (int caution : {0, 2, 4}) {
        build(caution);
        for (int n : {5, 10, 20, 63}) {
            const int improving = modelReduction(caution, n, n);
            EXPECT_EQ(reductions[0][1][n][n], improving) << "caution " << caution << " at " << n << "," << n;
            EXPECT_EQ(reductions[0][0][n][n], improving + kNotImprovingExtraReduction) << "caution " << caution;
            // The improving flag changes nothing at a PV node: both entries are the improving
            // non-PV value less the cut, held at zero.
            for (int improvingPv : {0, 1})
                EXPECT_EQ(reductions[1][improvingPv][n][n], std::max(improving - kPvReductionCut, 0))
                    << "caution " << caution << " at " << n << "," << n;
        }
    }
    // The samples reach both sides of the PV cut.
    build(4);
    EXPECT_GT(reductions[1][0][63][63], 0);
    build(0);
    EXPECT_EQ(reductions[1][0][5][5], 0);
}

TEST_F(SearchTablesTest, EdgeRowsAndColumns) {
    for (int caution = 0; caution <= 4; ++caution) {
        build(caution);
        for (int kind = 0; kind < 2; ++kind) {
            for (int improving = 0; improving < 2; ++improving) {
                // log(1) is 0, so at depth 1 or move 1 the formula gives nothing and only the
                // extra ply of non-improving non-PV nodes remains. Index 0 stays zero even there.
                const int reduced = kind == 0 && improving == 0 ? 1 : 0;
                for (int i = 0; i < 64; ++i) {
                    EXPECT_EQ(reductions[kind][improving][0][i], 0);
                    EXPECT_EQ(reductions[kind][improving][i][0], 0);
                    if (i >= 1) {
                        EXPECT_EQ(reductions[kind][improving][1][i], reduced) << "depth 1, move " << i;
                        EXPECT_EQ(reductions[kind][improving][i][1], reduced) << "depth " << i << ", move 1";
                    }
                }
            }
        }
    }
}

TEST_F(SearchTablesTest, ReductionsGrowWithDepthMoveCountAndCaution) {
    int previous[2][2][kReductionDepths][kReductionMoveCounts] = {};
    for (int caution = 0; caution <= 4; ++caution) {
        build(caution);
        for (int kind = 0; kind < 2; ++kind) {
            for (int improving = 0; improving < 2; ++improving) {
                for (int d = 1; d < kReductionDepths; ++d) {
                    for (int m = 1; m < kReductionMoveCounts; ++m) {
                        const int r = reductions[kind][improving][d][m];
                        ASSERT_GE(r, reductions[kind][improving][d - 1][m]);
                        ASSERT_GE(r, reductions[kind][improving][d][m - 1]);
                        ASSERT_GE(r, previous[kind][improving][d][m]);
                        ASSERT_LE(reductions[0][1][d][m], reductions[0][0][d][m]);
                    }
                }
            }
        }
        // Copied only after the whole table is compared, since the next build overwrites it; at
        // caution 0 the zeroed array just requires values of at least 0.
        std::memcpy(previous, reductions, sizeof reductions);
    }
}

TEST_F(SearchTablesTest, RebuildingWithTheSameCautionChangesNothing) {
    build(2);
    int before[2][2][kReductionDepths][kReductionMoveCounts];
    std::memcpy(before, reductions, sizeof reductions);
    // Building another caution in between exposes entries that a build would add to or leave
    // unwritten.
    build(4);
    build(2);
    EXPECT_EQ(std::memcmp(before, reductions, sizeof reductions), 0);
}

}  // namespace
}  // namespace morrow
