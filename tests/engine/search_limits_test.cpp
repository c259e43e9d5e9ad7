/*
 * Checks the path from the manager's settings to the time budget of one move. Settings pass
 * through limitsFromSettings, whose result is tested alone first: a table covers margins, reserve
 * and depth rule, and two tests cover the remaining fields and the choice of time management. The
 * helper budgetFor then chains that result with movesToGoFor and TimeManager::initTime. The tests
 * built on it compare single budgets with fixed figures and sweep extreme settings for the bounds
 * between optimum, maximum and turn time.
 */
#include "engine/search_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/time_manager.h"
#include "protocol/settings.h"

namespace morrow {
namespace {

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// One table row: the name becomes the test's suffix, four settings go in, and the last four fields
// are the limits expected. Rows are filled by position, and both groups run time left, turn,
// match, depth, so two swapped numbers still compile.
struct SettingsCase {
    const char* name;
    std::int32_t timeLeftSetting, turnSetting, matchSetting, depthSetting;
    std::int32_t timeLeft, turnTime, matchReserve, depthLimit;
};

class LimitsFromSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(LimitsFromSettingsTest, AppliesMarginsReserveAndDepthRule) {
    const SettingsCase& c = GetParam();
    Settings settings;
    settings.timeLeft = c.timeLeftSetting;
    settings.turnTime = c.turnSetting;
    settings.matchTime = c.matchSetting;
    settings.depthLimit = c.depthSetting;
    const SearchLimits limits = limitsFromSettings(settings, 20, 20, {}, 0);
    EXPECT_EQ(limits.timeLeft, c.timeLeft);
    EXPECT_EQ(limits.turnTime, c.turnTime);
    EXPECT_EQ(limits.matchReserve, c.matchReserve);
    EXPECT_EQ(limits.depthLimit, c.depthLimit);
}

// Time left and turn time each lose 10 ms and stop at 0, even from the lowest int32. The reserve
// is the match time divided by 1024, rounded down: 180000 gives 175, and -1, read as 4294967295,
// gives 4194303. The depth limit drops to 0 once any time left survives the margin; a turn or
// match time alone does not lift it, as TenLeft and ShortMatch show.
INSTANTIATE_TEST_SUITE_P(
    Settings, LimitsFromSettingsTest,
    ::testing::Values(
        SettingsCase{"Defaults", 0, 0, 0, 28, 0, 0, 0, 28},
        SettingsCase{"MatchClock", 100000, 10000, 180000, 28, 99990, 9990, 175, 0},
        SettingsCase{"NoLimitClock", kInt32Max, kInt32Max, kInt32Max, 28, kInt32Max - 10, kInt32Max - 10, 2097151, 0},
        // Ten ms or less on the clock: no time left to budget, the depth limit holds.
        SettingsCase{"TenLeft", 10, 5000, 0, 28, 0, 4990, 0, 28},
        SettingsCase{"ElevenLeft", 11, 5000, 0, 28, 1, 4990, 0, 0},
        SettingsCase{"NegativeTimes", -5, -100, 0, 12, 0, 0, 0, 12},
        SettingsCase{"LowestTimes", kInt32Min, kInt32Min, 0, 28, 0, 0, 0, 28},
        // The match time is read unsigned: any value below 10240 gives 9 or less.
        SettingsCase{"ShortMatch", 0, 0, 10239, 28, 0, 0, 9, 28},
        SettingsCase{"MatchBeyondInt32", 0, 0, static_cast<std::int32_t>(3'000'000'000u), 28, 0, 0, 2929687, 28},
        SettingsCase{"NegativeMatch", 0, 0, -1, 28, 0, 0, 4194303, 28}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST(LimitsFromSettings, CarriesTheOtherSettingsAndLeavesTheRestZero) {
    Settings settings;
    settings.timeIncrement = 2500;
    settings.nodeLimit = std::int64_t{1} << 40;
    // Two entries carry a stone colour and one is a bare square. The excluded squares must come
    // out without the colour and in list order.
    const std::vector<Move> blockList = {makeMoveWord(makeSquare(3, 4), Color::O),
                                         makeMoveWord(makeSquare(14, 0), Color::X), makeSquare(0, 9)};
    const SearchLimits limits = limitsFromSettings(settings, 15, 12, blockList, 987654321);
    EXPECT_EQ(limits.increment, 2500);
    EXPECT_EQ(limits.nodeLimit, std::int64_t{1} << 40);
    EXPECT_EQ(limits.cellCount, 180);
    EXPECT_EQ(limits.startTime, 987654321);
    EXPECT_EQ(limits.excludedSquares, (std::vector<Square>{makeSquare(3, 4), makeSquare(14, 0), makeSquare(0, 9)}));
    EXPECT_TRUE(limits.searchMoves.empty());
    EXPECT_EQ(limits.movesToGo, 0);
    EXPECT_EQ(limits.moveTime, 0);
    EXPECT_EQ(limits.winInMoves, 0);
    EXPECT_EQ(limits.infinite, 0);
}

// The same settings object builds up from step to step, so the order matters. The default depth
// limit rules out time management, a clock removes that limit, and a node limit then rules it out
// again.
TEST(LimitsFromSettings, TimeManagementNeedsAClockAndNoOtherLimit) {
    Settings settings;
    EXPECT_FALSE(underTimeManagement(limitsFromSettings(settings, 15, 15, {}, 0)));  // depth 28
    settings.timeLeft = 100000;
    EXPECT_TRUE(underTimeManagement(limitsFromSettings(settings, 15, 15, {}, 0)));
    settings.nodeLimit = 5000;
    EXPECT_FALSE(underTimeManagement(limitsFromSettings(settings, 15, 15, {}, 0)));
}

// From the manager's settings to the budgets of one move, the way a search
// start and the main thread chain them.
struct Budget {
    SearchLimits limits;
    TimeManager time;
};

Budget budgetFor(const Settings& settings, int size, int stones, int setupStones, bool ponder) {
    Budget b;
    b.limits = limitsFromSettings(settings, size, size, {}, 1000);
    // limitsFromSettings leaves movesToGo at 0, so it has to be filled in before initTime reads
    // the limits.
    b.limits.movesToGo = movesToGoFor(b.limits.cellCount, stones);
    b.time.initTime(b.limits, stones, setupStones, ponder);
    return b;
}

TEST(MoveBudget, MatchClockOnFifteenByFifteen) {
    Settings settings;
    settings.timeLeft = 100000;
    settings.turnTime = 10000;
    settings.matchTime = 180000;
    const Budget normal = budgetFor(settings, 15, 10, 0, false);
    // Half of the free cells, rounded down: (225 - 10) / 2 = 107.
    EXPECT_EQ(normal.limits.movesToGo, 107);
    EXPECT_EQ(normal.limits.matchReserve, 175);
    EXPECT_EQ(normal.time.optimumTime, 1743);
    EXPECT_EQ(normal.time.maximumTime, 9990);
    EXPECT_EQ(normal.time.startTime, 1000);
    const Budget ponder = budgetFor(settings, 15, 10, 0, true);
    EXPECT_EQ(ponder.time.optimumTime, 2265);
    EXPECT_EQ(ponder.time.maximumTime, 9990);
}

// A clock without a turn time lifts the depth limit from 28 to 0, yet the budget stays at the
// floor of 1 ms.
TEST(MoveBudget, DefaultsAndMissingTurnTimeGiveOneMillisecond) {
    Settings settings;
    Budget b = budgetFor(settings, 20, 0, 0, false);
    EXPECT_EQ(b.limits.depthLimit, 28);
    EXPECT_EQ(b.time.optimumTime, 1);
    EXPECT_EQ(b.time.maximumTime, 1);

    settings.timeLeft = 100000;
    b = budgetFor(settings, 15, 10, 0, false);
    EXPECT_EQ(b.limits.depthLimit, 0);
    EXPECT_EQ(b.time.optimumTime, 1);
    EXPECT_EQ(b.time.maximumTime, 1);
}

// The smallest turn and clock tried are 11 because 11 - 10 leaves exactly 1 ms; with 10, a maximum
// of at most 0 and an optimum of at least 1 could not both hold.
TEST(MoveBudget, MaximumNeverExceedsTheTurnLessMargin) {
    for (std::int32_t turn : {11, 1000, 5000, 30000, kInt32Max}) {
        for (std::int32_t left : {11, 5000, 1000000, kInt32Max}) {
            for (std::int32_t match : {0, 180000, kInt32Max, -1}) {
                for (std::int32_t increment : {0, 1000, kInt32Max, kInt32Min}) {
                    for (int stones : {0, 9, 100}) {
                        Settings settings;
                        settings.turnTime = turn;
                        settings.timeLeft = left;
                        settings.matchTime = match;
                        settings.timeIncrement = increment;
                        // Pondering is tied to the 9-stone runs, which covers it without another
                        // loop.
                        const Budget b = budgetFor(settings, 15, stones, 0, stones == 9);
                        SCOPED_TRACE(::testing::Message() << "turn " << turn << " left " << left << " match " << match
                                                          << " inc " << increment << " stones " << stones);
                        EXPECT_LE(b.time.maximumTime, turn - 10);
                        EXPECT_GE(b.time.optimumTime, 1);
                        EXPECT_LE(b.time.optimumTime, b.time.maximumTime);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace morrow
