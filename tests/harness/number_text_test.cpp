// The tools' number reader: the whole text is the number and fits the type,
// or there is none.
#include "harness/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace morrow::harness {
namespace {

// Each text is read as both types, so one row shows where they part: 2147483648 is one past the
// largest int yet fits 32 unsigned bits, while 4294967296 is 2^32 and fits neither.
TEST(ReadNumber, WholeTextOnlyAndWithinTheType) {
    struct Case {
        const char* text;
        // An empty optional means the text is refused, which keeps a refusal apart from a number
        // that was read as 0.
        std::optional<int> asInt;
        std::optional<std::uint32_t> asUnsigned;
    };
    const Case cases[] = {
        {"0", 0, 0u},
        {"42", 42, 42u},
        {"007", 7, 7u},
        {"-17", -17, std::nullopt},  // no sign for an unsigned type
        {"2147483647", 2147483647, 2147483647u},
        {"2147483648", std::nullopt, 2147483648u},
        {"4294967296", std::nullopt, std::nullopt},
        {"+5", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {" 5", std::nullopt, std::nullopt},
        {"5 ", std::nullopt, std::nullopt},
        {"12x", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readNumber<int>(c.text), c.asInt);
        EXPECT_EQ(readNumber<std::uint32_t>(c.text), c.asUnsigned);
    }
}

TEST(ReadNumber, FloatingPointTakesFractionsAndExponents) {
    // Compared exactly, without a tolerance: 0.05 has no exact binary form, so the reader must
    // round to the same double as the literal.
    EXPECT_EQ(readNumber<double>("0.05"), 0.05);
    EXPECT_EQ(readNumber<double>("-2.5"), -2.5);
    EXPECT_EQ(readNumber<double>("1e-3"), 1e-3);
    EXPECT_EQ(readNumber<double>("5"), 5.0);
    // The valid start does not count: the trailing comma refuses the whole text instead of giving
    // 0.5.
    EXPECT_EQ(readNumber<double>("0.5,"), std::nullopt);
    EXPECT_EQ(readNumber<double>(".5"), 0.5);
    EXPECT_EQ(readNumber<double>("+0.5"), std::nullopt);
}

}  // namespace
}  // namespace morrow::harness
