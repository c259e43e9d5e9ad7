#include "engine/time_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/search_limits.h"
#include "engine/thread_pool.h"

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
        BudgetCase{"MatchClock", 99990, 9990, 0, 175, 107, 10, 0, false, 2108, 9990},
        BudgetCase{"MatchClockPonder", 99990, 9990, 0, 175, 107, 10, 0, true, 2740, 9990},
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
        BudgetCase{"SetupBoostFull", 99990, 9990, 0, 175, 107, 10, 10, false, 3271, 9990},
        BudgetCase{"SetupBoostLast", 99990, 9990, 0, 175, 107, 13, 10, false, 2479, 9990},
        BudgetCase{"LateGame", 30000, 30000, 1000, 100, 30, 150, 0, false, 3611, 15798},
        // A second left of a 10 s game, 60 stones on 15 x 15: only ten later
        // moves keep their 10 ms reserve, so the move still gets a share of
        // the second (all 82 of them took more than it, for 7 ms).
        BudgetCase{"OneSecondLeft", 990, 990, 0, 9, 82, 60, 0, false, 38, 217},
        BudgetCase{"NegativeIncrement", 100000, 100000, -5000, 175, 50, 20, 0, false, 1, 1},
        // A reserve larger than the clock leaves nothing to hypothetical moves.
        BudgetCase{"HugeReserve", 100000, 10000, 0, 4194303, 100, 0, 0, false, 1, 1},
        // "No limit" clocks: 2147483647 - 10 in both, large increments.
        BudgetCase{"UnlimitedClock", 2147483637, 2147483637, 0, 0, 200, 0, 0, false, 64293416, 394864412},
        BudgetCase{"UnlimitedIncrement", 2147483637, 2147483637, kInt32Max, 0, 200, 0, 0, false, 2147483618,
                   2147483618},
        BudgetCase{"UnlimitedPonder", 2147483637, 2147483637, 0, 0, 1, 0, 0, true, 2147483618, 2147483618}),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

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

// ---------------------------------------------------------------------------
// The checks, driven by a clock the test sets by hand.

class TimeCheckTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kStart = 5'000'000;
    static inline std::int64_t fakeNow = 0;
    static inline int clockReads = 0;
    static std::int64_t fakeClock() {
        ++clockReads;
        return fakeNow;
    }

    void SetUp() override {
        fakeNow = kStart;
        clockReads = 0;
        pool.setThreads(1, 1);
        time.clock = fakeClock;
        time.startTime = kStart;
        time.optimumTime = 1000;
        time.maximumTime = 5000;
    }

    MainSearchThread& main() { return pool.mainThread(); }
    void at(std::int64_t elapsedMs) { fakeNow = kStart + elapsedMs; }

    // Visits nodes up to and including the one that runs out the countdown.
    void visitUntilCheck() {
        while (main().callsUntilCheck > 1) checkTime(pool, limits, time);
        checkTime(pool, limits, time);
    }

    // Reports the end of an iteration to the iteration check.
    void iterationEnds(std::int32_t bestValue, std::size_t rootMoves = 20) {
        iterationTimeCheck(pool, limits, time, bestValue, rootMoves, timeShrink);
    }

    double timeShrink = 1.0;
    ThreadPool pool;
    SearchLimits limits;  // all zero: under time management
    TimeManager time;
};

TEST_F(TimeCheckTest, ElapsedSaturatesToThirtyTwoBits) {
    at(0);
    EXPECT_EQ(time.elapsed(), 0);
    at(1234);
    EXPECT_EQ(time.elapsed(), 1234);
    at(std::int64_t{1} << 40);
    EXPECT_EQ(time.elapsed(), kInt32Max);
    at(-(std::int64_t{1} << 40));
    EXPECT_EQ(time.elapsed(), std::numeric_limits<std::int32_t>::min());
}

TEST_F(TimeCheckTest, SteadyClockNeverGoesBack) {
    const std::int64_t first = steadyClockMs();
    EXPECT_GE(steadyClockMs(), first);
}

TEST_F(TimeCheckTest, ClockIsReadOncePerCountdown) {
    at(100000);  // far past the maximum: the first reading stops the search
    main().callsUntilCheck = kNodesPerTimeCheck;
    for (int i = 1; i < kNodesPerTimeCheck; ++i) checkTime(pool, limits, time);
    EXPECT_EQ(clockReads, 0);
    EXPECT_FALSE(pool.stop);
    checkTime(pool, limits, time);
    EXPECT_EQ(clockReads, 1);
    EXPECT_TRUE(pool.stop);
    EXPECT_EQ(main().callsUntilCheck, kNodesPerTimeCheck);
}

TEST_F(TimeCheckTest, NodeLimitSetsTheReload) {
    struct Case {
        std::int64_t nodeLimit;
        int reload;
    };
    for (const Case& c : {Case{0, 1024}, Case{5000, 4}, Case{1023, 0}, Case{1024, 1}, Case{1048576, 1024},
                          Case{std::int64_t{1} << 50, 1024}, Case{-5, 0}, Case{-5'000'000'000'000, 0},
                          Case{std::numeric_limits<std::int64_t>::min(), 0}}) {
        limits.nodeLimit = c.nodeLimit;
        main().callsUntilCheck = 1;
        checkTime(pool, limits, time);
        EXPECT_EQ(main().callsUntilCheck, c.reload) << "node limit " << c.nodeLimit;
    }
}

TEST_F(TimeCheckTest, SmallNodeLimitIsTestedAtEveryVisit) {
    limits.nodeLimit = 500;
    main().callsUntilCheck = 1;
    for (std::uint64_t nodes = 495; nodes < 500; ++nodes) {
        main().position->nodeCount = nodes;
        checkTime(pool, limits, time);
        EXPECT_FALSE(pool.stop) << nodes;
    }
    main().position->nodeCount = 500;
    checkTime(pool, limits, time);
    EXPECT_TRUE(pool.stop);
}

TEST_F(TimeCheckTest, NodeLimitCountsEveryThreadAndStopsAtTheLimit) {
    limits.nodeLimit = 5000;
    at(1'000'000);  // time plays no part under a node limit
    main().position->nodeCount = 4999;
    visitUntilCheck();
    EXPECT_FALSE(pool.stop);
    main().position->nodeCount = 5000;
    visitUntilCheck();
    EXPECT_TRUE(pool.stop);
}

TEST_F(TimeCheckTest, NegativeNodeLimitStopsAtTheFirstCheck) {
    limits.nodeLimit = -5;
    main().callsUntilCheck = 1;
    checkTime(pool, limits, time);
    EXPECT_TRUE(pool.stop);
}

TEST_F(TimeCheckTest, MaximumTimeLessMarginEndsATimedSearch) {
    at(time.maximumTime - 10);
    visitUntilCheck();
    EXPECT_FALSE(pool.stop);
    at(time.maximumTime - 9);
    visitUntilCheck();
    EXPECT_TRUE(pool.stop);
}

TEST_F(TimeCheckTest, OtherLimitsDisableTheTimeBudget) {
    for (int which = 0; which < 3; ++which) {
        pool.stop = false;
        limits = SearchLimits{};
        if (which == 0) limits.depthLimit = 28;
        if (which == 1) limits.winInMoves = 3;
        if (which == 2) limits.infinite = 1;
        at(std::int64_t{1} << 35);
        pool.ponder.stopAfterPonder = true;
        visitUntilCheck();
        EXPECT_FALSE(pool.stop) << which;
    }
}

TEST_F(TimeCheckTest, MoveTimeEndsTheSearchWhenReached) {
    limits.moveTime = 300;
    at(299);
    visitUntilCheck();
    EXPECT_FALSE(pool.stop);
    at(300);
    visitUntilCheck();
    EXPECT_TRUE(pool.stop);
}

TEST_F(TimeCheckTest, PonderIgnoresTimeUntilItEnds) {
    pool.ponder.active = true;
    at(std::int64_t{1} << 35);
    for (int i = 0; i < 5 * kNodesPerTimeCheck; ++i) checkTime(pool, limits, time);
    EXPECT_FALSE(pool.stop);
    EXPECT_EQ(clockReads, 0);

    // The opponent played the predicted move: the next reading stops.
    pool.ponder.active = false;
    visitUntilCheck();
    EXPECT_TRUE(pool.stop);
}

TEST_F(TimeCheckTest, StopAfterPonderTakesEffectOnceThePonderEnds) {
    pool.ponder.active = true;
    at(10);  // well within the budget
    iterationEnds(0, 1);
    EXPECT_TRUE(pool.ponder.stopAfterPonder);
    EXPECT_FALSE(pool.stop);
    visitUntilCheck();
    EXPECT_FALSE(pool.stop);

    pool.ponder.active = false;
    visitUntilCheck();
    EXPECT_TRUE(pool.stop);
}

// Neutral root state: the iteration limit is the optimum x progressFactor / 608.
class IterationCheckTest : public TimeCheckTest {
protected:
    void SetUp() override {
        TimeCheckTest::SetUp();
        time.optimumTime = 608;
        main().previousScore = kValueInfinite;
        main().previousTimeShrink = 1.0;
        main().bestMoveShifts = 0.0;
        main().finishedDepth = 4;
        main().bestMoveSinceDepth = 4;
    }
    // Whether an iteration ending after `ms` ends the search.
    bool endsAfter(std::int64_t ms, std::int32_t bestValue) {
        pool.stop = false;
        at(ms);
        iterationEnds(bestValue);
        return pool.stop;
    }
};

TEST_F(IterationCheckTest, ProgressFactorFollowsTheScoreTrend) {
    struct Case {
        std::int32_t previousScore, bestValue;
        bool failLow;
        int factor;
    };
    for (const Case& c :
         {Case{kValueInfinite, 0, false, 715}, Case{kValueInfinite, 31950, false, 663}, Case{100, 100, false, 357},
          Case{100, 100, true, 476}, Case{100, 90, false, 417}, Case{100, 110, false, 297}, Case{0, 1000, false, 229},
          Case{0, -1000, true, 715}, Case{-kValueInfinite, kValueInfinite, false, 229}}) {
        main().previousScore = c.previousScore;
        main().rootFailLow = c.failLow;
        SCOPED_TRACE(::testing::Message() << "previous " << c.previousScore << " best " << c.bestValue);
        EXPECT_FALSE(endsAfter(c.factor - 1, c.bestValue));
        EXPECT_TRUE(endsAfter(c.factor + 1, c.bestValue));
    }
}

TEST_F(IterationCheckTest, StableBestMoveShrinksTheTime) {
    struct Case {
        int finishedDepth, bestMoveSinceDepth;
        double shrink;
    };
    for (const Case& c : {Case{4, 4, 1.0}, Case{9, 3, 1.0}, Case{10, 3, 1.3}, Case{10, 2, 1.3 * 1.3},
                          Case{11, 2, 1.3 * 1.3 * 1.3}, Case{1, 0, 1.3 * 1.3 * 1.3}}) {
        main().finishedDepth = c.finishedDepth;
        main().bestMoveSinceDepth = c.bestMoveSinceDepth;
        SCOPED_TRACE(::testing::Message() << c.finishedDepth << " since " << c.bestMoveSinceDepth);
        const int limit = static_cast<int>(715 / c.shrink);
        EXPECT_FALSE(endsAfter(limit - 1, 0));
        EXPECT_DOUBLE_EQ(timeShrink, c.shrink);
        EXPECT_TRUE(endsAfter(limit + 1, 0));
    }
}

TEST_F(IterationCheckTest, BestMoveShiftsAndPreviousShrinkStretchTheTime) {
    main().bestMoveShifts = 1.0;  // limit 2 x 715
    EXPECT_FALSE(endsAfter(1429, 0));
    EXPECT_TRUE(endsAfter(1431, 0));
    main().bestMoveShifts = 0.0;
    main().previousTimeShrink = 4.0;  // limit sqrt(4) x 715
    EXPECT_FALSE(endsAfter(1429, 0));
    EXPECT_TRUE(endsAfter(1431, 0));
}

TEST_F(IterationCheckTest, SingleRootMoveEndsEvenWithoutTimeManagement) {
    limits.depthLimit = 28;
    at(0);
    iterationEnds(0, 20);
    EXPECT_FALSE(pool.stop);
    iterationEnds(0, 1);
    EXPECT_TRUE(pool.stop);
}

TEST_F(IterationCheckTest, SkippedWithoutTimeManagementOrOnceStopped) {
    timeShrink = 7.0;  // marks "not recomputed"
    main().finishedDepth = 20;
    main().bestMoveSinceDepth = 1;

    limits.nodeLimit = 100;
    EXPECT_FALSE(endsAfter(1'000'000, 0));
    EXPECT_EQ(timeShrink, 7.0);

    limits = SearchLimits{};
    pool.ponder.stopAfterPonder = true;
    EXPECT_FALSE(endsAfter(1'000'000, 0));
    EXPECT_EQ(timeShrink, 7.0);

    pool.ponder.stopAfterPonder = false;
    EXPECT_TRUE(endsAfter(1'000'000, 0));
    EXPECT_DOUBLE_EQ(timeShrink, 1.3 * 1.3 * 1.3);
}

TEST_F(IterationCheckTest, PonderRecordsTheStopInstead) {
    pool.ponder.active = true;
    EXPECT_FALSE(endsAfter(1'000'000, 0));
    EXPECT_TRUE(pool.ponder.stopAfterPonder);
}

// Every time 0 and no other limit: the search ends at the first clock reading
// and after the first iteration that ends about 1.2 ms after the start.
TEST_F(TimeCheckTest, ZeroTimesEndTheSearchAtOnce) {
    limits.movesToGo = 112;
    limits.startTime = kStart;
    time.initTime(limits, 0, 0, false);
    main().previousScore = kValueInfinite;
    at(1);
    iterationEnds(0);
    EXPECT_FALSE(pool.stop);
    at(2);
    iterationEnds(0);
    EXPECT_TRUE(pool.stop);

    pool.stop = false;
    at(0);
    visitUntilCheck();
    EXPECT_TRUE(pool.stop);
}

}  // namespace
}  // namespace morrow
