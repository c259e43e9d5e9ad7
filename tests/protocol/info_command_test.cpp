/*
 * Checks how the text after INFO turns into engine settings, by calling the functions directly
 * instead of starting an engine. The path has two steps: readInfo uses the key and the leading
 * number to build an InfoSetting, or returns nothing, and applyToSettings writes it into a
 * Settings object. The helper settingsAfter runs both steps over a list of arguments, so most
 * tests only compare the fields that result. Rule, caution factor and hash size leave Settings
 * unchanged, and their conversions are tested separately at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "protocol/info_command.h"

namespace morrow {
namespace {

TEST(SplitInfoKey, FindsEveryKeyWithOrWithoutASeparator) {
    // Walking the table itself means that a key added later is tested without a change here. If
    // one word begins another, picking the shorter one for the longer key would fail in this loop.
    for (const InfoKeyWord& entry : kInfoKeyTable) {
        const std::string key(entry.word);
        EXPECT_EQ(splitInfoKey(key + " 12").key, entry.key) << key;
        // The number follows the key directly and a blank comes after it, as in "MAX_DEPTH12 ".
        // The value must come out as "12", without the blank.
        const std::string glued12 = key + "12 ";
        const InfoSplit glued = splitInfoKey(glued12);
        EXPECT_EQ(glued.key, entry.key) << key;
        EXPECT_EQ(glued.value, "12");
    }
    EXPECT_EQ(splitInfoKey("NO_SUCH_KEY 5").key, InfoKey::None);
    EXPECT_EQ(splitInfoKey("").key, InfoKey::None);
    // Leading blanks are not skipped, so the caller has to pass text that begins with the key.
    EXPECT_EQ(splitInfoKey(" TIME_LEFT 5").key, InfoKey::None);
}

TEST(ReadInfo, NeedsAKeyAndAValueThatBeginsWithANumber) {
    EXPECT_FALSE(readInfo("TIMEOUT_TURN"));
    EXPECT_FALSE(readInfo("TIMEOUT_TURN X"));
    EXPECT_FALSE(readInfo("PARAMS ABC"));
    EXPECT_FALSE(readInfo("NO_SUCH_KEY 5"));
    // Reading stops at the first character that does not belong to the number, so "1000,2000"
    // counts as 1000 and the rest is ignored.
    const std::optional<InfoSetting> info = readInfo("TIME_LEFT 1000,2000");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->key, InfoKey::TimeLeft);
    EXPECT_EQ(info->number, 1000);
}

// Applies INFO arguments to fresh settings, as the command loop would.
Settings settingsAfter(std::initializer_list<const char*> arguments) {
    // Arguments are applied in order to the same object, so a later one overrides an earlier one.
    // Those that readInfo refuses are skipped.
    Settings settings;
    for (const char* argument : arguments) {
        if (const std::optional<InfoSetting> info = readInfo(argument)) applyToSettings(settings, *info);
    }
    return settings;
}

TEST(ApplyToSettings, TimesAndLimits) {
    const Settings s = settingsAfter({"TIMEOUT_TURN5000", "TIMEOUT_MATCH 180000", "TIME_LEFT 100000",
                                      "TIME_INCREMENT 7", "MAX_DEPTH 12", "MAX_NODE 123456789012"});
    EXPECT_EQ(s.turnTime, 5000);
    EXPECT_EQ(s.matchTime, 180000);
    EXPECT_EQ(s.timeLeft, 100000);
    EXPECT_EQ(s.timeIncrement, 7);
    EXPECT_EQ(s.depthLimit, 12);
    // This value does not fit in 32 bits, so the node limit needs a wider field than the times and
    // the depth.
    EXPECT_EQ(s.nodeLimit, 123456789012);
}

// A clock counts as sent once its key came with a number, 0 included.
TEST(ApplyToSettings, RecordsWhichClocksWereSent) {
    // The flags are needed because 0 is a value that can be sent: the number alone would not tell
    // "TIME_LEFT 0" from a clock that was never mentioned.
    const Settings fresh;
    EXPECT_FALSE(fresh.turnTimeSent || fresh.matchTimeSent || fresh.timeLeftSent);
    const Settings s = settingsAfter({"TIMEOUT_MATCH 0", "TIME_LEFT 0"});
    EXPECT_TRUE(s.matchTimeSent);
    EXPECT_TRUE(s.timeLeftSent);
    EXPECT_FALSE(s.turnTimeSent);
    EXPECT_TRUE(settingsAfter({"TIMEOUT_TURN 1000"}).turnTimeSent);
    EXPECT_FALSE(settingsAfter({"TIMEOUT_TURN", "TIME_LEFT X", "TIMEOUT_MATCH"}).turnTimeSent);
    EXPECT_FALSE(settingsAfter({"TIME_LEFT X"}).timeLeftSent);
}

TEST(ApplyToSettings, ValuesBeyondThirtyTwoBits) {
    // The match time keeps its low 32 bits (it is read back unsigned).
    EXPECT_EQ(settingsAfter({"TIMEOUT_MATCH 3000000000"}).matchTime, static_cast<std::int32_t>(3000000000u));
    // 4294967396 is 2 to the power of 32 plus 100, so the low 32 bits leave 100.
    EXPECT_EQ(settingsAfter({"TIMEOUT_MATCH 4294967396"}).matchTime, 100);
    // The other 32-bit settings keep the nearest value they can hold.
    EXPECT_EQ(settingsAfter({"TIMEOUT_TURN 4294967296"}).turnTime, 2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int, so the lowest int cannot
    // be written as a plain negated literal.
    EXPECT_EQ(settingsAfter({"TIME_LEFT -99999999999"}).timeLeft, -2147483647 - 1);
    // This number exceeds even 64 bits, so the reading of the digits must stop at a limit too,
    // before the value is narrowed to the field.
    EXPECT_EQ(settingsAfter({"MAX_DEPTH 99999999999999999999"}).depthLimit, 2147483647);
    // PONDERING looks at the low 32 bits only.
    EXPECT_FALSE(settingsAfter({"PONDERING 4294967296"}).ponderingEnabled);
}

TEST(ApplyToSettings, Switches) {
    EXPECT_TRUE(settingsAfter({"PONDERING 1"}).ponderingEnabled);
    // The switches treat negative numbers differently: -1 turns PONDERING on, as it is not zero,
    // but leaves SHOW_DETAIL off.
    EXPECT_TRUE(settingsAfter({"PONDERING -1"}).ponderingEnabled);
    EXPECT_FALSE(settingsAfter({"PONDERING 1", "PONDERING 0"}).ponderingEnabled);
    EXPECT_TRUE(settingsAfter({"SHOW_DETAIL 2"}).showDetail);
    EXPECT_FALSE(settingsAfter({"SHOW_DETAIL -1"}).showDetail);
    EXPECT_TRUE(settingsAfter({"USEDATABASE 1"}).useDatabase);
    EXPECT_FALSE(settingsAfter({"USEDATABASE 1", "USEDATABASE 0"}).useDatabase);
}

TEST(ApplyToSettings, Params) {
    using Values = std::array<std::uint16_t, kTuningParameterCount>;
    // Each group of digits is read as a binary number: 11111 is 31, 1111 is 15, 11 is 3 and 111111
    // is 63.
    EXPECT_EQ(settingsAfter({"PARAMS 11111 1 1111 1111 1 11 1 111111"}).tuning.values,
              (Values{31, 1, 15, 15, 1, 3, 1, 63}));
    // Groups that are not given become 0, so the single group 10000 yields 16 followed by seven
    // zeros.
    EXPECT_EQ(settingsAfter({"PARAMS10000"}).tuning.values, (Values{16, 0, 0, 0, 0, 0, 0, 0}));
    // A value that does not begin with a number changes nothing.
    EXPECT_EQ(settingsAfter({"PARAMS X1111 1 1111 1111 1 11 1 111111"}).tuning, Settings{}.tuning);
}

TEST(ApplyToSettings, KeysWithoutASettingChangeNothing) {
    const Settings fresh;
    const Settings s = settingsAfter({"GAME_TYPE 1", "RULE 1", "FOLDER 1", "MATCH_MODE 1", "MAX_MEMORY 100000",
                                      "HASH_SIZE 1", "CAUTION_FACTOR 3", "THREAD_NUM 4", "NO_SUCH_KEY 1",
                                      "TIME_LEFT", "MAX_DEPTH X"});
    // The fields are compared one by one, so a new field in Settings is covered only once it has
    // its own line here.
    EXPECT_EQ(s.turnTime, fresh.turnTime);
    EXPECT_EQ(s.matchTime, fresh.matchTime);
    EXPECT_EQ(s.timeLeft, fresh.timeLeft);
    EXPECT_EQ(s.timeIncrement, fresh.timeIncrement);
    EXPECT_EQ(s.depthLimit, fresh.depthLimit);
    EXPECT_EQ(s.nodeLimit, fresh.nodeLimit);
    EXPECT_EQ(s.ponderingEnabled, fresh.ponderingEnabled);
    EXPECT_EQ(s.showDetail, fresh.showDetail);
    EXPECT_EQ(s.useDatabase, fresh.useDatabase);
    EXPECT_EQ(s.tuning, fresh.tuning);
}

TEST(RuleFromInfo, BitValues) {
    // The rule depends on single bits, tested in a fixed order: 4 wins over 8 and 1, so 12 and 5
    // are Renju, and 8 wins over 1, so 9 is Caro. Other bits are ignored, which makes 2 and 16
    // Freestyle. In -1 all bits are set, so 4 decides.
    const struct {
        std::int64_t value;
        Rule rule;
    } cases[] = {
        {0, Rule::Freestyle}, {1, Rule::ExactFive}, {2, Rule::Freestyle},  {3, Rule::ExactFive},
        {4, Rule::Renju},     {5, Rule::Renju},     {8, Rule::Caro},       {9, Rule::Caro},
        {10, Rule::Caro},     {12, Rule::Renju},    {16, Rule::Freestyle}, {-1, Rule::Renju},
    };
    for (const auto& c : cases) EXPECT_EQ(ruleFromInfo(c.value), c.rule) << c.value;
}

TEST(CautionFactor, OutOfRangeMeansTwo) {
    EXPECT_EQ(cautionFactorFor(0), 0);
    EXPECT_EQ(cautionFactorFor(4), 4);
    EXPECT_EQ(cautionFactorFor(7), 2);
    EXPECT_EQ(cautionFactorFor(-1), 2);
    // The low 32 bits of this number are 0, which would be a valid factor. Getting 2 shows that
    // the range is checked before any narrowing.
    EXPECT_EQ(cautionFactorFor(4294967296), 2);
}

// The number HASH_SIZE resizes to and replies with: the low 32 bits read
// unsigned as kilobytes, clamped; the huge ones are checked here, without
// allocating the table they describe.
TEST(HashSize, ClampsTheLow32BitsAsKilobytes) {
    struct Case {
        std::int64_t value;
        std::uint64_t bytes;
    };
    // The smallest budget is 256 KiB, 262144 bytes, so 257 is the first value here to exceed it,
    // with 257 * 1024 = 263168. The largest is 67108864 KiB, or 68719476736 bytes, which 100000000
    // is cut down to.
    const Case cases[] = {
        {0, 262144},
        {100, 262144},
        {255, 262144},
        {256, 262144},
        {257, 263168},
        {300, 307200},
        {262144, 268435456},
        {67108864, 68719476736},
        {100000000, 68719476736},
        {-1, 68719476736},                        // low 32 bits all set
        {(std::int64_t{1} << 32) + 300, 307200},  // high bits ignored
        {std::int64_t{1} << 32, 262144},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hashSizeBudgetBytes(c.value), c.bytes) << "HASH_SIZE " << c.value;
    }
    // Ties the named limit to the clamp. It is widened to 64 bits before the multiplication, as
    // the product, 2 to the power of 36, does not fit in 32.
    EXPECT_EQ(std::uint64_t{kMaxHashSizeKib} * 1024, hashSizeBudgetBytes(100000000));
}

}  // namespace
}  // namespace morrow
