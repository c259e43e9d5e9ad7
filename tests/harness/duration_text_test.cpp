// Durations on the tools' progress lines: the two largest units that matter.
#include "harness/duration_text.h"

#include <gtest/gtest.h>

namespace morrow::harness {
namespace {

TEST(DurationText, TheTwoLargestUnits) {
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {-5, "0 s"},          {0, "0 s"},          {59, "59 s"},           {60, "1 min 00 s"},
        {725, "12 min 05 s"}, {3599, "59 min 59 s"}, {3600, "1 h 00 min"}, {11220, "3 h 07 min"},
        {86399, "23 h 59 min"}, {187200, "2 d 04 h"},
    };
    for (const auto& c : cases) EXPECT_EQ(durationText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace morrow::harness
