#include "search/search_tables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace morrow {
namespace {

// The tables are process-wide: every test leaves them as start-up builds them.
class SearchTablesTest : public ::testing::Test {
protected:
    void TearDown() override { buildSearchTables(kDefaultCaution); }
};

TEST_F(SearchTablesTest, SampleReductionsForEachCaution) {
    struct Case {
        int caution;
        int depth;
        int moveCount;
        int nonPv;
        int nonPvImproving;
        int pv;
    };
    const Case cases[] = {
        {0, 5, 5, 2, 1, 0},    {0, 10, 10, 2, 1, 0},  {0, 20, 20, 3, 2, 0},   {0, 63, 63, 5, 4, 2},
        {2, 5, 5, 2, 1, 0},    {2, 10, 10, 3, 2, 0},  {2, 20, 20, 5, 4, 2},   {2, 63, 63, 8, 7, 5},
        {4, 5, 5, 5, 4, 2},    {4, 10, 10, 9, 8, 6},  {4, 20, 20, 14, 13, 11}, {4, 63, 63, 27, 26, 24},
    };
    for (const Case& c : cases) {
        buildSearchTables(c.caution);
        const int d = c.depth, m = c.moveCount;
        EXPECT_EQ(reductions[0][0][d][m], c.nonPv) << "caution " << c.caution << " at " << d << "," << m;
        EXPECT_EQ(reductions[0][1][d][m], c.nonPvImproving) << "caution " << c.caution << " at " << d << "," << m;
        EXPECT_EQ(reductions[1][0][d][m], c.pv) << "caution " << c.caution << " at " << d << "," << m;
        EXPECT_EQ(reductions[1][1][d][m], c.pv) << "caution " << c.caution << " at " << d << "," << m;
    }
}

TEST_F(SearchTablesTest, EdgeRowsAndColumns) {
    for (int caution = 0; caution <= 4; ++caution) {
        buildSearchTables(caution);
        for (int kind = 0; kind < 2; ++kind) {
            for (int improving = 0; improving < 2; ++improving) {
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
        buildSearchTables(caution);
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
        std::memcpy(previous, reductions, sizeof reductions);
    }
}

TEST_F(SearchTablesTest, RebuildingWithTheSameCautionChangesNothing) {
    buildSearchTables(2);
    int before[2][2][kReductionDepths][kReductionMoveCounts];
    std::memcpy(before, reductions, sizeof reductions);
    buildSearchTables(4);
    buildSearchTables(2);
    EXPECT_EQ(std::memcmp(before, reductions, sizeof reductions), 0);
    EXPECT_EQ(reductions[0][1][10][10], 2);
    EXPECT_EQ(reductions[1][0][10][10], 0);
}

TEST_F(SearchTablesTest, PruneMoveCountsAreFilled) {
    buildSearchTables(0);
    EXPECT_EQ(pruneMoveCounts[0][0], 0);
    EXPECT_EQ(pruneMoveCounts[0][15], 18);
    EXPECT_EQ(pruneMoveCounts[1][0], 1);
    EXPECT_EQ(pruneMoveCounts[1][15], 42);
}

}  // namespace
}  // namespace morrow
