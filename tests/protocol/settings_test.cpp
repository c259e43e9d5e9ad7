#include <gtest/gtest.h>

#include "protocol/settings.h"

namespace morrow {
namespace {

using Values = std::array<std::uint16_t, kTuningParameterCount>;

struct TuningCase {
    const char* text;
    Values values;
    std::uint32_t bits;
};

class TuningTextTest : public ::testing::TestWithParam<TuningCase> {};

TEST_P(TuningTextTest, ReadsValuesAndBits) {
    const TuningCase& c = GetParam();
    const TuningParameters params = tuningFromText(c.text);
    EXPECT_EQ(params.values, c.values);
    EXPECT_EQ(params.bits, c.bits);
}

// Bits are numbered from the first field upwards; inside a field the first
// character is the highest bit.
INSTANTIATE_TEST_SUITE_P(
    Texts, TuningTextTest,
    ::testing::Values(
        TuningCase{"01111 0 0101 0100 1 00 1 010100 ", {15, 0, 5, 4, 1, 0, 1, 20}, 0x52514Fu},
        TuningCase{"11111 1 1111 1111 1 11 1 111111", {31, 1, 15, 15, 1, 3, 1, 63}, 0xFFFFFFu},
        // Separators are skipped whatever they are.
        TuningCase{"11111x1x1111x1111x1x11x1x111111", {31, 1, 15, 15, 1, 3, 1, 63}, 0xFFFFFFu},
        // Any character other than "1" is a 0 bit.
        TuningCase{"22222 1 2222 2222 2 22 2 222222", {0, 1, 0, 0, 0, 0, 0, 0}, 0x20u},
        // A short text reads its missing characters as "0".
        TuningCase{"", {0, 0, 0, 0, 0, 0, 0, 0}, 0u},
        TuningCase{"111", {28, 0, 0, 0, 0, 0, 0, 0}, 0x1Cu},
        TuningCase{"01111 0 0101 0100 1 00 1 01011", {15, 0, 5, 4, 1, 0, 1, 22}, 0x5A514Fu}));

TEST(Settings, FreshEngineValues) {
    const Settings settings;
    EXPECT_EQ(settings.tuning.values, (Values{15, 0, 5, 4, 1, 0, 1, 20}));
}

}  // namespace
}  // namespace morrow
