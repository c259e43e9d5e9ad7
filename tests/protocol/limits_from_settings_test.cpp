/*
 * Tests the way from the clock, depth and node settings a manager sends to the time budget of one
 * move. A table of cases checks limitsFromSettings alone: the 10 ms margin, the match reserve, and
 * when a sent clock replaces the depth limit. budgetFor then carries that result through
 * movesToGoFor and TimeManager::initTime, and the later tests check the optimum and maximum times
 * that come out. clockSettings builds the clocks for both halves and keeps a clock sent as 0 apart
 * from one never sent.
 */
#include "protocol/limits_from_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/time_manager.h"
#include "protocol/settings.h"

namespace morrow {
namespace {

// At this extreme, taking the 10 ms margin off in 32-bit arithmetic would overflow; the
// LowestTimes case expects 0 instead.
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Expected for a clock that sets no bound while another one does, as the time left in TurnOnly.
// With no binding clock at all, both times are expected to be 0 instead.
constexpr std::int32_t kUnbounded = kUnboundedClock;

// Settings as INFO leaves them: a clock given here counts as sent.
Settings clockSettings(std::optional<std::int32_t> left, std::optional<std::int32_t> turn,
                       std::optional<std::int32_t> match) {
    Settings settings;
    // The flags carry what the values cannot: value_or(0) below stores 0 both for a clock sent as
    // 0 and for one not sent.
    settings.timeLeftSent = left.has_value();
    settings.turnTimeSent = turn.has_value();
    settings.matchTimeSent = match.has_value();
    settings.timeLeft = left.value_or(0);
    settings.turnTime = turn.value_or(0);
    settings.matchTime = match.value_or(0);
    return settings;
}

// Makes a table row show a clock that was never sent, which is a different case from a sent 0.
constexpr std::nullopt_t unsent = std::nullopt;

// The four settings come first, then the four limits expected from them. Rows are initialized by
// position, so a new field must keep that order. The name becomes the suffix of the test name, so
// it must be unique and hold only letters, digits and underscores.
struct SettingsCase {
    const char* name;
    std::optional<std::int32_t> timeLeftSetting, turnSetting, matchSetting;
    std::int32_t depthSetting;
    std::int32_t timeLeft, turnTime, matchReserve, depthLimit;
};

class LimitsFromSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

// The expected reserves equal the match time, read as unsigned, divided by 1024 and rounded down:
// 180000 gives 175, and -1, read as 4294967295, gives 4194303.
TEST_P(LimitsFromSettingsTest, AppliesMarginsReserveAndDepthRule) {
    const SettingsCase& c = GetParam();
    Settings settings = clockSettings(c.timeLeftSetting, c.turnSetting, c.matchSetting);
    settings.depthLimit = c.depthSetting;
    const SearchLimits limits = limitsFromSettings(settings, 20, 20, {}, 0);
    EXPECT_EQ(limits.timeLeft, c.timeLeft);
    EXPECT_EQ(limits.turnTime, c.turnTime);
    EXPECT_EQ(limits.matchReserve, c.matchReserve);
    EXPECT_EQ(limits.depthLimit, c.depthLimit);
    // One column serves two checks: a row that expects depth 0 is a row whose clock takes over.
    // NegativeTimes sets depth 12 and still expects 0, because its clocks were sent even though
    // nothing is left on them.
    EXPECT_EQ(underTimeManagement(limits), c.depthLimit == 0);
}

// A time left of 0 depends on the match time beside it. With a match time of 0 it means no limit
// (TurnWithUnlimitedMatch), with 180000 it means the time is used up (ZeroLeftOfAMatch). A
// negative time left counts as used up even beside a match time of 0.
INSTANTIATE_TEST_SUITE_P(
    Settings, LimitsFromSettingsTest,
    ::testing::Values(
        // No clock sent: an analysis bounded by depth alone.
        SettingsCase{"Defaults", unsent, unsent, unsent, 28, 0, 0, 0, 28},
        SettingsCase{"UnlimitedMatchAlone", unsent, unsent, 0, 12, 0, 0, 0, 12},
        SettingsCase{"MatchClock", 100000, 10000, 180000, 28, 99990, 9990, 175, 0},
        SettingsCase{"NoLimitClock", kInt32Max, kInt32Max, kInt32Max, 28, kInt32Max - 10, kInt32Max - 10, 2097151, 0},
        // A turn time binds whether or not a time left was sent.
        SettingsCase{"TurnOnly", unsent, 1000, unsent, 28, kUnbounded, 990, 0, 0},
        SettingsCase{"TurnWithUnlimitedMatch", 0, 1000, 0, 28, kUnbounded, 990, 0, 0},
        // A sent clock with 10 ms or less left: nothing to budget, answer now.
        SettingsCase{"TenLeft", 10, 5000, unsent, 28, 0, 4990, 0, 0},
        SettingsCase{"ZeroLeftOfAMatch", 0, 5000, 180000, 28, 0, 4990, 175, 0},
        SettingsCase{"NegativeLeftWithUnlimitedMatch", -100, 5000, 0, 28, 0, 4990, 0, 0},
        SettingsCase{"ElevenLeft", 11, 5000, unsent, 28, 1, 4990, 0, 0},
        SettingsCase{"NegativeTimes", -5, -100, unsent, 12, 0, 0, 0, 0},
        SettingsCase{"LowestTimes", kInt32Min, kInt32Min, unsent, 28, 0, 0, 0, 0},
        // Without a turn time the match clock alone binds.
        SettingsCase{"LeftWithoutTurn", 100000, unsent, unsent, 28, 99990, kUnbounded, 0, 0},
        // A match length without a time left is all left. It is read
        // unsigned: any value below 10240 gives a reserve of 9 or less.
        SettingsCase{"ShortMatch", unsent, unsent, 10239, 28, 10229, kUnbounded, 9, 0},
        SettingsCase{"MatchBeyondInt32", unsent, unsent, static_cast<std::int32_t>(3'000'000'000u), 28, kInt32Max - 10,
                     kUnbounded, 2929687, 0},
        SettingsCase{"NegativeMatch", unsent, unsent, -1, 28, kInt32Max - 10, kUnbounded, 4194303, 0}),
    [](const ::testing::TestParamInfo<SettingsCase>& paramInfo) { return std::string(paramInfo.param.name); });

TEST(LimitsFromSettings, CarriesTheOtherSettingsAndLeavesTheRestZero) {
    Settings settings;
    settings.timeIncrement = 2500;
    // Larger than 32 bits can hold, so a narrowing conversion on the way would show.
    settings.nodeLimit = std::int64_t{1} << 40;
    // Two entries carry a colour and one is a bare square; the excluded squares must come out
    // without colour and in the same order.
    const std::vector<Move> blockList = {makeMoveWord(makeSquare(3, 4), Color::O),
                                         makeMoveWord(makeSquare(14, 0), Color::X), makeSquare(0, 9)};
    const SearchLimits limits = limitsFromSettings(settings, 15, 12, blockList, 987654321);
    EXPECT_EQ(limits.increment, 2500);
    EXPECT_EQ(limits.nodeLimit, std::int64_t{1} << 40);
    // 15 * 12: the two sizes differ, so using one of them twice would give 225 or 144.
    EXPECT_EQ(limits.cellCount, 180);
    EXPECT_EQ(limits.startTime, 987654321);
    EXPECT_EQ(limits.excludedSquares, (std::vector<Square>{makeSquare(3, 4), makeSquare(14, 0), makeSquare(0, 9)}));
    EXPECT_TRUE(limits.searchMoves.empty());
    EXPECT_EQ(limits.movesToGo, 0);
    EXPECT_EQ(limits.moveTime, 0);
    EXPECT_EQ(limits.winInMoves, 0);
    EXPECT_EQ(limits.infinite, 0);
}

TEST(LimitsFromSettings, TimeManagementNeedsAClockAndNoOtherLimit) {
    Settings settings;
    EXPECT_FALSE(underTimeManagement(limitsFromSettings(settings, 15, 15, {}, 0)));  // depth 28
    settings = clockSettings(100000, unsent, unsent);
    EXPECT_TRUE(underTimeManagement(limitsFromSettings(settings, 15, 15, {}, 0)));
    // The clock is still set here; a node limit beside it is enough to end time management.
    settings.nodeLimit = 5000;
    EXPECT_FALSE(underTimeManagement(limitsFromSettings(settings, 15, 15, {}, 0)));
}

// From the manager's settings to the budgets of one move, the way a search
// start and the main thread chain them.
struct Budget {
    SearchLimits limits;
    TimeManager time;
};

// Builds the budget on a square board with a fixed start time of 1000, which the first test below
// finds again in the time manager.
Budget budgetFor(const Settings& settings, int size, int stones, int setupStones, bool ponder) {
    Budget b;
    b.limits = limitsFromSettings(settings, size, size, {}, 1000);
    // limitsFromSettings leaves movesToGo at 0, so it is filled in here from the cell count just
    // computed, and before initTime reads the limits.
    b.limits.movesToGo = movesToGoFor(b.limits.cellCount, stones);
    b.time.initTime(b.limits, stones, setupStones, ponder);
    return b;
}

TEST(MoveBudget, MatchClockOnFifteenByFifteen) {
    const Settings settings = clockSettings(100000, 10000, 180000);
    const Budget normal = budgetFor(settings, 15, 10, 0, false);
    // Equal to half of the 215 empty cells, rounded down.
    EXPECT_EQ(normal.limits.movesToGo, 107);
    EXPECT_EQ(normal.limits.matchReserve, 175);
    EXPECT_EQ(normal.time.optimumTime, 2103);
    // The turn clock binds: 10000 less the margin is far below the 99990 left for the match.
    EXPECT_EQ(normal.time.maximumTime, 9990);
    EXPECT_EQ(normal.time.startTime, 1000);
    const Budget ponder = budgetFor(settings, 15, 10, 0, true);
    // Pondering raises the optimum by about 30 percent, from 2103, while the maximum stays at the
    // turn limit.
    EXPECT_EQ(ponder.time.optimumTime, 2733);
    EXPECT_EQ(ponder.time.maximumTime, 9990);
}

TEST(MoveBudget, DefaultsAndMissingTurnTimeGiveOneMillisecond) {
    Settings settings;
    Budget b = budgetFor(settings, 20, 0, 0, false);
    EXPECT_EQ(b.limits.depthLimit, 28);
    EXPECT_EQ(b.time.optimumTime, 1);
    EXPECT_EQ(b.time.maximumTime, 1);

    // The turn time is sent as 0 here, so it leaves no time and the budget falls to 1 ms despite
    // the 100000 left. Had it not been sent, the time left alone would bind, as in
    // LeftWithoutTurn.
    settings = clockSettings(100000, 0, unsent);
    b = budgetFor(settings, 15, 10, 0, false);
    EXPECT_EQ(b.limits.depthLimit, 0);
    EXPECT_EQ(b.time.optimumTime, 1);
    EXPECT_EQ(b.time.maximumTime, 1);
}

// Every clock setting the manager may send gives a maximum within the
// tightest limit it set, less the margin (1 ms when nothing is left).
TEST(MoveBudget, TheTightestSentClockBounds) {
    struct Case {
        std::optional<std::int32_t> left, turn, match;
        std::int32_t maximumAtMost;
    };
    // The last number is the smallest binding clock less 10, but at least 1: with 3000 left and
    // 5000 per turn it is 2990, and with 10 left it is 1. In the row with left 0 and match 0 only
    // the turn binds, hence 990.
    for (const Case& c : {Case{unsent, 1000, unsent, 990}, Case{unsent, 5000, unsent, 4990},
                          Case{0, 1000, 0, 990}, Case{3000, 5000, 180000, 2990}, Case{500, 5000, 180000, 490},
                          Case{50, 5000, 180000, 40}, Case{11, 5000, 180000, 1}, Case{10, 5000, 180000, 1},
                          Case{0, 5000, 180000, 1}, Case{-100, 5000, 180000, 1}, Case{-100, 5000, 0, 1},
                          Case{unsent, unsent, 60000, 59990}, Case{60000, unsent, unsent, 59990}}) {
        for (int stones : {0, 30, 200}) {
            const Budget b = budgetFor(clockSettings(c.left, c.turn, c.match), 20, stones, 0, false);
            // An unsent clock prints as -1, a value no row sends.
            SCOPED_TRACE(::testing::Message() << "left " << c.left.value_or(-1) << " turn " << c.turn.value_or(-1)
                                              << " match " << c.match.value_or(-1) << " stones " << stones);
            EXPECT_TRUE(underTimeManagement(b.limits));
            EXPECT_GE(b.time.maximumTime, 1);
            EXPECT_LE(b.time.maximumTime, c.maximumAtMost);
            EXPECT_LE(b.time.optimumTime, b.time.maximumTime);
        }
    }
}

// Crosses extreme values to catch overflow in the budget arithmetic. A match time of -1 gives a
// reserve of 4194303, more than most of the times left tried here, and the increments reach both
// ends of the 32-bit range.
TEST(MoveBudget, MaximumNeverExceedsTheTurnLessMargin) {
    for (std::int32_t turn : {11, 1000, 5000, 30000, kInt32Max}) {
        for (std::int32_t left : {11, 5000, 1000000, kInt32Max}) {
            for (std::int32_t match : {0, 180000, kInt32Max, -1}) {
                for (std::int32_t increment : {0, 1000, kInt32Max, kInt32Min}) {
                    for (int stones : {0, 9, 100}) {
                        Settings settings = clockSettings(left, turn, match);
                        settings.timeIncrement = increment;
                        // Only the runs with 9 stones ponder, so the larger optimum is held to the
                        // same bounds.
                        const Budget b = budgetFor(settings, 15, stones, 0, stones == 9);
                        SCOPED_TRACE(::testing::Message() << "turn " << turn << " left " << left << " match " << match
                                                          << " inc " << increment << " stones " << stones);
                        // For a turn of 11 this leaves exactly 1, so the optimum and the maximum
                        // must both be 1.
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
