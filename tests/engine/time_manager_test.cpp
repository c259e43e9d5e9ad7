#include "engine/time_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/search_limits.h"

namespace morrow {
namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// ---------------------------------------------------------------------------
// Budgets. Expected figures come from an independent double-precision model
// of the budgeting rules, not from this code.

struct BudgetCase {
    const char* name;
    std::int32_t timeLeft, turnTime, increment, matchReserve, movesToGo;
    int ply, setupPly;
    bool ponder;
    std::int32_t optimum, maximum;
};

class InitTimeTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(InitTimeTest, GivesOptimumAndMaximum) {
    const BudgetCase& c = GetParam();
    SearchLimits limits;
    limits.timeLeft = c.timeLeft;
    limits.turnTime = c.turnTime;
    limits.increment = c.increment;
    limits.matchReserve = c.matchReserve;
    limits.movesToGo = c.movesToGo;
    limits.startTime = 123456;
    TimeManager time;
    time.initTime(limits, c.ply, c.setupPly, c.ponder);
    EXPECT_EQ(time.optimumTime, c.optimum);
    EXPECT_EQ(time.maximumTime, c.maximum);
    EXPECT_EQ(time.startTime, 123456);
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, InitTimeTest,
    ::testing::Values(
        // TIME_LEFT 100000, TIMEOUT_TURN 10000, TIMEOUT_MATCH 180000, 15 x 15, 10 stones.
        BudgetCase{"MatchClock", 99990, 9990, 0, 175, 107, 10, 0, false, 2103, 9990},
        BudgetCase{"MatchClockPonder", 99990, 9990, 0, 175, 107, 10, 0, true, 2733, 9990},
        // Defaults: no time given at all.
        BudgetCase{"NoTime", 0, 0, 0, 0, 112, 0, 0, false, 1, 1},
        // TIME_LEFT given, TIMEOUT_TURN 0.
        BudgetCase{"NoTurnTime", 99990, 0, 0, 175, 107, 10, 0, false, 1, 1},
        BudgetCase{"NegativeBase", -50, 9990, 0, 175, 107, 10, 0, true, 1, 1},
        // A base of 1 ms is final, even for a ponder search.
        BudgetCase{"BaseOfOne", 1, 9990, 0, 175, 107, 10, 0, true, 1, 1},
        // TIMEOUT_TURN 5000, TIME_LEFT 1000000, empty 15 x 15: the turn bounds both.
        BudgetCase{"TurnBound", 999990, 4990, 0, 10, 112, 0, 0, false, 4990, 4990},
        // Board set up with 10 stones: the first moves after it get more weight.
        BudgetCase{"SetupBoostFull", 99990, 9990, 0, 175, 107, 10, 10, false, 3265, 9990},
        BudgetCase{"SetupBoostLast", 99990, 9990, 0, 175, 107, 13, 10, false, 2474, 9990},
        BudgetCase{"LateGame", 30000, 30000, 1000, 100, 30, 150, 0, false, 3611, 15798},
        // A second left of a 10 s game, 60 stones on 15 x 15: only ten later
        // moves keep their 10 ms reserve and the other 72 their 2 ms of
        // overhead, so the move still gets a share of the second (10 ms for
        // all 82 of them took more than it, for 7 ms).
        BudgetCase{"OneSecondLeft", 990, 990, 0, 9, 82, 60, 0, false, 32, 182},
        // 200 ms left with 60 moves to come: their overhead takes it all, so
        // the move is made at once; an increment of 5 ms pays for the overhead.
        BudgetCase{"NearFullBoard", 200, 990, 0, 9, 60, 100, 0, false, 1, 1},
        BudgetCase{"NearFullBoardIncrement", 200, 990, 5, 9, 60, 100, 0, false, 15, 57},
        BudgetCase{"NegativeIncrement", 100000, 100000, -5000, 175, 50, 20, 0, false, 1, 1},
        // A reserve larger than the clock leaves nothing to hypothetical moves.
        BudgetCase{"HugeReserve", 100000, 10000, 0, 4194303, 100, 0, 0, false, 1, 1},
        // "No limit" clocks: 2147483647 - 10 in both, large increments.
        BudgetCase{"UnlimitedClock", 2147483637, 2147483637, 0, 0, 200, 0, 0, false, 64293404, 394864343},
        BudgetCase{"UnlimitedIncrement", 2147483637, 2147483637, kInt32Max, 0, 200, 0, 0, false, 2147483618,
                   2147483618},
        BudgetCase{"UnlimitedPonder", 2147483637, 2147483637, 0, 0, 1, 0, 0, true, 2147483618, 2147483618}),
    [](const ::testing::TestParamInfo<BudgetCase>& paramInfo) { return std::string(paramInfo.param.name); });

TEST(InitTime, MaximumStaysWithinTurnAndOptimumWithinMaximum) {
    for (std::int32_t turnTime : {1, 2, 990, 4990, 9990, kInt32Max - 10}) {
        for (std::int32_t timeLeft : {2, 5000, 99990, 999990, kInt32Max - 10}) {
            for (std::int32_t increment : {0, 500, kInt32Max}) {
                for (int ply : {0, 3, 60, 200}) {
                    for (bool ponder : {false, true}) {
                        SearchLimits limits;
                        limits.timeLeft = timeLeft;
                        limits.turnTime = turnTime;
                        limits.increment = increment;
                        limits.matchReserve = 175;
                        limits.movesToGo = movesToGoFor(400, ply);
                        TimeManager time;
                        time.initTime(limits, ply, 0, ponder);
                        SCOPED_TRACE(::testing::Message() << "turn " << turnTime << " left " << timeLeft << " inc "
                                                          << increment << " ply " << ply << " ponder " << ponder);
                        EXPECT_LE(time.maximumTime, turnTime);
                        EXPECT_LE(time.maximumTime, timeLeft);
                        EXPECT_GE(time.optimumTime, 1);
                        EXPECT_LE(time.optimumTime, time.maximumTime);
                    }
                }
            }
        }
    }
}

TEST(MovesToGo, IsHalfTheFreeCellsAndAtLeastOne) {
    struct Case {
        std::int32_t cells, stones, expected;
    };
    for (const Case& c : {Case{225, 10, 107}, Case{225, 0, 112}, Case{400, 0, 200}, Case{25, 21, 2}, Case{25, 22, 1},
                          Case{25, 25, 1}}) {
        EXPECT_EQ(movesToGoFor(c.cells, c.stones), c.expected) << c.cells << " cells, " << c.stones << " stones";
    }
}

}  // namespace
}  // namespace morrow
