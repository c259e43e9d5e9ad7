/*
 * Tests the two time checks of a search, the one made at visited nodes and the one made after an
 * iteration, with no thread and no real waiting. The fixture builds a main worker on a shared
 * context and points the time manager at a fake clock. A test sets limits, ponder state and
 * elapsed time, calls a check and reads the stop flag in the context. The fake clock is static and
 * outlives a test, so SetUp has to reset it each time.
 */
#include "search/time_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "board/board_tables.h"
#include "engine/search_limits.h"
#include "engine/time_manager.h"
#include "search/search_context.h"
#include "search/search_worker.h"

namespace morrow {
namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// ---------------------------------------------------------------------------
// The checks, driven by a clock the test sets by hand.

class TimeCheckTest : public ::testing::Test {
protected:
    static constexpr std::int64_t kStart = 5'000'000;
    static inline std::int64_t fakeNow = 0;
    static inline int clockReads = 0;
    // Static, so that it can be assigned to the time manager without an object; its state must
    // then be static too. Counting the calls lets a test show that a check left the clock alone.
    static std::int64_t fakeClock() {
        ++clockReads;
        return fakeNow;
    }

    void SetUp() override {
        fakeNow = kStart;
        clockReads = 0;
        context->searchers = {main.get()};  // as when a search has begun
        time.clock = fakeClock;
        time.startTime = kStart;
        time.optimumTime = 1000;
        time.maximumTime = 5000;
    }

    void at(std::int64_t elapsedMs) { fakeNow = kStart + elapsedMs; }

    // Visits nodes up to and including the one that runs out the countdown.
    void visitUntilCheck() {
        while (main->callsUntilCheck > 1) checkTime(*main);
        // The loop leaves the countdown at 1 or below, so this call is the one that does the
        // check. A reload of 0 skips the loop and still gets its one check.
        checkTime(*main);
    }

    // Reports the end of an iteration to the iteration check.
    void iterationEnds(std::int32_t bestValue, std::size_t rootMoves = 20) {
        iterationTimeCheck(*main, bestValue, rootMoves, timeShrink);
    }

    double timeShrink = 1.0;
    // A main worker and its context, with no thread.
    std::unique_ptr<SearchContext> context = std::make_unique<SearchContext>();
    // Must stay below context: members are built in order of declaration and this one is given
    // *context. On destruction the worker goes first, while its context still exists.
    std::unique_ptr<MainSearchWorker> main = makeMainWorker(*context);
    SearchLimits& limits = context->limits;  // all zero: under time management
    TimeManager& time = context->time;
    std::atomic<bool>& stop = context->stop;
    PonderState& ponder = context->ponder;

private:
    static std::unique_ptr<MainSearchWorker> makeMainWorker(SearchContext& shared) {
        initBoardTables();
        return std::make_unique<MainSearchWorker>(shared);
    }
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
    main->callsUntilCheck = kNodesPerTimeCheck;
    for (int i = 1; i < kNodesPerTimeCheck; ++i) checkTime(*main);
    EXPECT_EQ(clockReads, 0);
    EXPECT_FALSE(stop);
    checkTime(*main);
    EXPECT_EQ(clockReads, 1);
    EXPECT_TRUE(stop);
    EXPECT_EQ(main->callsUntilCheck, kNodesPerTimeCheck);
}

TEST_F(TimeCheckTest, NodeLimitSetsTheReload) {
    struct Case {
        std::int64_t nodeLimit;
        int reload;
    };
    // The expected reloads fit nodeLimit / 1024 held to 0..1024: 5000 gives 4, 1023 gives 0 and
    // 2^50 is cut to 1024. Limit 0 means no node limit and takes the full 1024. The largest
    // quotients do not fit 32 bits, so the range has to be applied before narrowing to int.
    for (const Case& c : {Case{0, 1024}, Case{5000, 4}, Case{1023, 0}, Case{1024, 1}, Case{1048576, 1024},
                          Case{std::int64_t{1} << 50, 1024}, Case{-5, 0}, Case{-5'000'000'000'000, 0},
                          Case{std::numeric_limits<std::int64_t>::min(), 0}}) {
        limits.nodeLimit = c.nodeLimit;
        main->callsUntilCheck = 1;
        checkTime(*main);
        EXPECT_EQ(main->callsUntilCheck, c.reload) << "node limit " << c.nodeLimit;
    }
}

TEST_F(TimeCheckTest, SmallNodeLimitIsTestedAtEveryVisit) {
    limits.nodeLimit = 500;
    main->callsUntilCheck = 1;
    // 500 / 1024 reloads 0, so each single call is a check and the stop comes at exactly 500
    // nodes.
    for (std::uint64_t nodes = 495; nodes < 500; ++nodes) {
        main->position->nodeCount = nodes;
        checkTime(*main);
        EXPECT_FALSE(stop) << nodes;
    }
    main->position->nodeCount = 500;
    checkTime(*main);
    EXPECT_TRUE(stop);
}

TEST_F(TimeCheckTest, NodeLimitCountsEveryThreadAndStopsAtTheLimit) {
    limits.nodeLimit = 5000;
    at(1'000'000);  // time plays no part under a node limit
    main->position->nodeCount = 4999;
    visitUntilCheck();
    EXPECT_FALSE(stop);
    main->position->nodeCount = 5000;
    visitUntilCheck();
    EXPECT_TRUE(stop);
}

TEST_F(TimeCheckTest, NegativeNodeLimitStopsAtTheFirstCheck) {
    limits.nodeLimit = -5;
    main->callsUntilCheck = 1;
    checkTime(*main);
    EXPECT_TRUE(stop);
}

TEST_F(TimeCheckTest, MaximumTimeLessMarginEndsATimedSearch) {
    at(time.maximumTime - 10);
    visitUntilCheck();
    EXPECT_FALSE(stop);
    // The margin is 10 ms and the comparison is strict: with a maximum of 5000, 4990 ms runs on
    // and 4991 ms stops.
    at(time.maximumTime - 9);
    visitUntilCheck();
    EXPECT_TRUE(stop);
}

TEST_F(TimeCheckTest, OtherLimitsDisableTheTimeBudget) {
    for (int which = 0; which < 3; ++which) {
        stop = false;
        limits = SearchLimits{};
        if (which == 0) limits.depthLimit = 28;
        if (which == 1) limits.winInMoves = 3;
        if (which == 2) limits.infinite = 1;
        at(std::int64_t{1} << 35);
        ponder.stopAfterPonder = true;
        visitUntilCheck();
        EXPECT_FALSE(stop) << which;
    }
}

TEST_F(TimeCheckTest, MoveTimeEndsTheSearchWhenReached) {
    limits.moveTime = 300;
    at(299);
    visitUntilCheck();
    EXPECT_FALSE(stop);
    at(300);
    visitUntilCheck();
    EXPECT_TRUE(stop);
}

TEST_F(TimeCheckTest, PonderIgnoresTimeUntilItEnds) {
    ponder.active = true;
    at(std::int64_t{1} << 35);
    // Five full countdowns pass without a clock reading, although 2^35 ms is far over the maximum.
    for (int i = 0; i < 5 * kNodesPerTimeCheck; ++i) checkTime(*main);
    EXPECT_FALSE(stop);
    EXPECT_EQ(clockReads, 0);

    // The opponent played the predicted move: the next reading stops.
    ponder.active = false;
    visitUntilCheck();
    EXPECT_TRUE(stop);
}

TEST_F(TimeCheckTest, StopAfterPonderTakesEffectOnceThePonderEnds) {
    ponder.active = true;
    at(10);  // well within the budget
    iterationEnds(0, 1);
    EXPECT_TRUE(ponder.stopAfterPonder);
    EXPECT_FALSE(stop);
    visitUntilCheck();
    EXPECT_FALSE(stop);

    ponder.active = false;
    visitUntilCheck();
    EXPECT_TRUE(stop);
}

// Neutral root state: the iteration limit is the optimum x progressFactor / 608.
class IterationCheckTest : public TimeCheckTest {
protected:
    // With an optimum of 608 ms the division by 608 cancels, so the limit in ms equals the factor.
    // No best move shifts, a previous shrink of 1 and a best move found at the finished depth
    // leave it unscaled.
    void SetUp() override {
        TimeCheckTest::SetUp();
        time.optimumTime = 608;
        main->previousScore = kValueInfinite;
        main->previousTimeShrink = 1.0;
        main->bestMoveShifts = 0.0;
        main->finishedDepth = 4;
        main->bestMoveSinceDepth = 4;
    }
    // Whether an iteration ending after `ms` ends the search.
    bool endsAfter(std::int64_t ms, std::int32_t bestValue) {
        // Cleared first, or a stop from an earlier call would be returned as this one's answer.
        stop = false;
        at(ms);
        iterationEnds(bestValue);
        return stop;
    }
};

TEST_F(IterationCheckTest, ProgressFactorFollowsTheScoreTrend) {
    struct Case {
        std::int32_t previousScore, bestValue;
        bool failLow;
        int factor;
    };
    // The factors fit 357, plus 119 on a fail low, plus 6 for each point lost since the previous
    // score, held to 229..715. From 100 to 90 gives 357 + 60 = 417; a fail low at an equal score
    // gives 476.
    for (const Case& c :
         {Case{kValueInfinite, 0, false, 715}, Case{kValueInfinite, 31950, false, 663}, Case{100, 100, false, 357},
          Case{100, 100, true, 476}, Case{100, 90, false, 417}, Case{100, 110, false, 297}, Case{0, 1000, false, 229},
          Case{0, -1000, true, 715}, Case{-kValueInfinite, kValueInfinite, false, 229}}) {
        main->previousScore = c.previousScore;
        main->rootFailLow = c.failLow;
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
    // The shrink gains a factor 1.3 for each of 3, 4 and 5 whose product with bestMoveSinceDepth
    // is below finishedDepth. For 9 and 3 the product 9 is not below 9, so it stays 1; for 10 and
    // 2, 6 and 8 are below but 10 is not, so it is 1.69.
    for (const Case& c : {Case{4, 4, 1.0}, Case{9, 3, 1.0}, Case{10, 3, 1.3}, Case{10, 2, 1.3 * 1.3},
                          Case{11, 2, 1.3 * 1.3 * 1.3}, Case{1, 0, 1.3 * 1.3 * 1.3}}) {
        main->finishedDepth = c.finishedDepth;
        main->bestMoveSinceDepth = c.bestMoveSinceDepth;
        SCOPED_TRACE(::testing::Message() << c.finishedDepth << " since " << c.bestMoveSinceDepth);
        // 715 is the factor for an infinite previous score and a best value of 0; a shrink of 1.3
        // makes the limit 550 ms.
        const int limit = static_cast<int>(715 / c.shrink);
        EXPECT_FALSE(endsAfter(limit - 1, 0));
        EXPECT_DOUBLE_EQ(timeShrink, c.shrink);
        EXPECT_TRUE(endsAfter(limit + 1, 0));
    }
}

TEST_F(IterationCheckTest, BestMoveShiftsAndPreviousShrinkStretchTheTime) {
    main->bestMoveShifts = 1.0;  // limit 2 x 715
    EXPECT_FALSE(endsAfter(1429, 0));
    EXPECT_TRUE(endsAfter(1431, 0));
    main->bestMoveShifts = 0.0;
    main->previousTimeShrink = 4.0;  // limit sqrt(4) x 715
    EXPECT_FALSE(endsAfter(1429, 0));
    EXPECT_TRUE(endsAfter(1431, 0));
}

TEST_F(IterationCheckTest, SingleRootMoveEndsEvenWithoutTimeManagement) {
    limits.depthLimit = 28;
    at(0);
    iterationEnds(0, 20);
    EXPECT_FALSE(stop);
    iterationEnds(0, 1);
    EXPECT_TRUE(stop);
}

TEST_F(IterationCheckTest, SkippedWithoutTimeManagementOrOnceStopped) {
    timeShrink = 7.0;  // marks "not recomputed"
    main->finishedDepth = 20;
    // With these depths a recomputed shrink would be 1.3 cubed, so an untouched 7.0 shows that the
    // check returned early.
    main->bestMoveSinceDepth = 1;

    limits.nodeLimit = 100;
    EXPECT_FALSE(endsAfter(1'000'000, 0));
    EXPECT_EQ(timeShrink, 7.0);

    limits = SearchLimits{};
    ponder.stopAfterPonder = true;
    EXPECT_FALSE(endsAfter(1'000'000, 0));
    EXPECT_EQ(timeShrink, 7.0);

    ponder.stopAfterPonder = false;
    EXPECT_TRUE(endsAfter(1'000'000, 0));
    EXPECT_DOUBLE_EQ(timeShrink, 1.3 * 1.3 * 1.3);
}

TEST_F(IterationCheckTest, PonderRecordsTheStopInstead) {
    ponder.active = true;
    EXPECT_FALSE(endsAfter(1'000'000, 0));
    EXPECT_TRUE(ponder.stopAfterPonder);
}

// Every time 0 and no other limit: the search ends at the first clock reading
// and after the first iteration that ends about 1.2 ms after the start.
TEST_F(TimeCheckTest, ZeroTimesEndTheSearchAtOnce) {
    limits.movesToGo = 112;
    limits.startTime = kStart;
    time.initTime(limits, 0, 0, false);
    main->previousScore = kValueInfinite;
    // An optimum of 1 ms fits these two readings: 715 / 608 is about 1.18, so 1 ms is inside the
    // limit and 2 ms is past it.
    at(1);
    iterationEnds(0);
    EXPECT_FALSE(stop);
    at(2);
    iterationEnds(0);
    EXPECT_TRUE(stop);

    stop = false;
    // No time has passed, yet the check stops: a maximum below 10 ms is used up at 0 once the
    // margin is taken off.
    at(0);
    visitUntilCheck();
    EXPECT_TRUE(stop);
}

}  // namespace
}  // namespace morrow
