/*
 * Checks the readers of protocol text from the smallest step upwards: trimming, upper-casing, one
 * decimal number, a list of numbers and a board coordinate. The last three are driven by tables,
 * so a new case is one more row. Bad text is treated in two ways: the number readers keep what
 * they could read and clamp what is too large, while the coordinate reader refuses the whole text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "protocol/parsing.h"

namespace morrow {
namespace {

// Numbers that do not fit 64 bits are expected to come out as these limits, not as an error.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(TrimWhitespace, RemovesTheFiveTrimCharactersAtBothEnds) {
    EXPECT_EQ(trimWhitespace(" \t\v\r\nTURN 7,7 \r\n"), "TURN 7,7");
    EXPECT_EQ(trimWhitespace("A \t B"), "A \t B");
    EXPECT_EQ(trimWhitespace(" \t\v\r\n"), "");
    EXPECT_EQ(trimWhitespace(""), "");
    EXPECT_EQ(trimWhitespace("\fX\f"), "\fX\f");  // form feed is not trimmed
}

TEST(UpperCaseAscii, ChangesOnlyTheLettersAToZ) {
    // The characters ` and { sit just before a and just after z, so a range test that is off by
    // one would show.
    std::string text = "yxBoard 7,7 \xE4\xFF{}`~";
    upperCaseAscii(text);
    EXPECT_EQ(text, "YXBOARD 7,7 \xE4\xFF{}`~");
}

struct DecimalCase {
    const char* text;
    std::optional<std::int64_t> value;
};

class ReadDecimalTest : public ::testing::TestWithParam<DecimalCase> {};

// Leading whitespace and one sign are taken, and reading stops at the first character that is not
// a digit. Without any digit there is no value: 7x gives 7, but x7 and +-5 give nothing.
TEST_P(ReadDecimalTest, ReadsLikeStrtoll) {
    EXPECT_EQ(readDecimal(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadDecimalTest,
    ::testing::Values(DecimalCase{"42", 42}, DecimalCase{"  -17", -17}, DecimalCase{"\t+8", 8}, DecimalCase{"7x", 7},
                      DecimalCase{"x7", std::nullopt}, DecimalCase{"-", std::nullopt},
                      DecimalCase{"+-5", std::nullopt}, DecimalCase{"- 5", std::nullopt}, DecimalCase{"", std::nullopt},
                      DecimalCase{"007", 7},
                      DecimalCase{"9223372036854775807", kMax}, DecimalCase{"9223372036854775808", kMax},
                      DecimalCase{"-9223372036854775808", kMin}, DecimalCase{"-9223372036854775809", kMin},
                      DecimalCase{"99999999999999999999999999999", kMax},
                      DecimalCase{"-99999999999999999999999999999x", kMin}));

struct ListCase {
    const char* text;
    // A set of single characters, not one separator string: with blank and comma both in it, "15,
    // 20" splits cleanly.
    const char* delimiters;
    std::vector<std::int64_t> numbers;
};

class NumberListTest : public ::testing::TestWithParam<ListCase> {};

// With only a comma as delimiter, "7 7" is one piece whose reading stops at the blank, so the list
// is {7}. Empty pieces are skipped.
TEST_P(NumberListTest, SplitsAndConverts) {
    EXPECT_EQ(parseNumberList(GetParam().text, GetParam().delimiters), GetParam().numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NumberListTest,
    ::testing::Values(ListCase{"7,7", ",", {7, 7}}, ListCase{"7 7", ",", {7}}, ListCase{"7 7", " ,", {7, 7}},
                      ListCase{",,3,,,4,,", ",", {3, 4}}, ListCase{"15, 20", " ,", {15, 20}},
                      ListCase{" -1, +2", ",", {-1, 2}}, ListCase{"7x,8y", ",", {7, 8}},
                      // The list ends at the first piece without a digit.
                      ListCase{"1,X,2", ",", {1}}, ListCase{"X,1", ",", {}}, ListCase{"1, ,2", ",", {1}},
                      ListCase{"x7,1", ",", {}}, ListCase{"1,-,2", ",", {1}}, ListCase{"", ",", {}}, ListCase{",,,", ",", {}},
                      ListCase{"1,2,3,4", ",", {1, 2, 3, 4}},
                      ListCase{"99999999999999999999,-99999999999999999999", ",", {kMax, kMin}}));

struct CoordinateCase {
    const char* text;
    int width;
    int height;
    bool valid;
    // x and y are compared only when valid is true; refused cases carry zeros as filler.
    int x;
    int y;
};

class CoordinatesTest : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(CoordinatesTest, AcceptsExactlyAPairOnTheBoard) {
    const CoordinateCase& c = GetParam();
    const std::optional<Coordinates> result = parseCoordinates(c.text, c.width, c.height);
    // A mismatch has to stop the test here, because the reads below would dereference an empty
    // optional.
    ASSERT_EQ(result.has_value(), c.valid);
    if (c.valid) {
        EXPECT_EQ(result->x, c.x);
        EXPECT_EQ(result->y, c.y);
    }
}

// The 15 by 20 board tells the axes apart: 14,19 fits, while 3,20 fails on the height. 4294967297
// is 2^32 + 1, so cut to 32 bits it would become column 1; -4294967295 would also become 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, CoordinatesTest,
    ::testing::Values(CoordinateCase{"7,7", 15, 15, true, 7, 7}, CoordinateCase{"14,19", 15, 20, true, 14, 19},
                      CoordinateCase{"0,0", 5, 5, true, 0, 0}, CoordinateCase{"15,3", 15, 15, false, 0, 0},
                      CoordinateCase{"3,20", 15, 20, false, 0, 0}, CoordinateCase{"-1,3", 15, 15, false, 0, 0},
                      CoordinateCase{"7 7", 15, 15, false, 0, 0}, CoordinateCase{"7", 15, 15, false, 0, 0},
                      CoordinateCase{"1,2,3", 15, 15, false, 0, 0}, CoordinateCase{"", 15, 15, false, 0, 0},
                      // Values beyond 32 bits must not wrap round into the board.
                      CoordinateCase{"4294967297,1", 15, 15, false, 0, 0},
                      CoordinateCase{"1,-4294967295", 15, 15, false, 0, 0},
                      CoordinateCase{"99999999999999999999,1", 15, 15, false, 0, 0}));

}  // namespace
}  // namespace morrow
