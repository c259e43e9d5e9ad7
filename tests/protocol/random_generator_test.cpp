/*
 * Pins the generator's outputs to fixed numbers, first from its initial state and then after
 * seeding from a clock value.
 */
#include <gtest/gtest.h>

#include "protocol/random_generator.h"

namespace morrow {
namespace {

TEST(XorShift128, FollowsThePublishedSequence) {
    XorShift128 generator;
    EXPECT_EQ(generator.next(), 3701687786u);
    EXPECT_EQ(generator.next(), 458299110u);
    EXPECT_EQ(generator.next(), 2500872618u);
}

struct SeedCase {
    std::uint32_t seconds;
    std::uint32_t firstOutput;
};

class SeedRandomTest : public ::testing::TestWithParam<SeedCase> {};

// Seeding steps once, then (first output ^ seconds squared) & 0xFFFF more
// times: 17898 for 0 seconds, 17899 for 1.
TEST_P(SeedRandomTest, SkipsAClockDependentNumberOfOutputs) {
    XorShift128 generator;
    seedRandom(generator, GetParam().seconds);
    EXPECT_EQ(generator.next(), GetParam().firstOutput);
}

// The count comes from the first output above: 3701687786 & 0xFFFF is 17898. Only the low 16 bits
// of the square matter, so its overflow for 1700000123 seconds does not change the count.
INSTANTIATE_TEST_SUITE_P(Clock, SeedRandomTest,
                         ::testing::Values(SeedCase{0, 2516261122u}, SeedCase{1, 1489954881u},
                                           SeedCase{1700000123, 315615772u}));

}  // namespace
}  // namespace morrow
