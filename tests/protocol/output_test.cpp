#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <regex>

#include "protocol/identification.h"
#include "protocol/output.h"

namespace morrow {
namespace {

TEST(FormatLine, JoinsTextsAndDecimalIntegers) {
    EXPECT_EQ(formatLine("ERROR my move [", 3, ",", 4, "]"), "ERROR my move [3,4]");
    EXPECT_EQ(formatLine(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(formatLine(std::numeric_limits<std::int64_t>::min(), std::string(" "), -1, std::uint32_t{7}),
              "-9223372036854775808 -17");
}

TEST(SendLine, WritesOneLinePerCallAndKeepsEmbeddedNewlines) {
    ::testing::internal::CaptureStdout();
    sendLine("MESSAGE a\nMESSAGE b");
    sendLine("OK");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "MESSAGE a\nMESSAGE b\nOK\n");
}

TEST(Identification, AboutLineHasTheSixFieldsInOrder) {
    const std::regex about(
        R"(name="Morrow", version="1\.0\.5-[A-Za-z0-9._]+-[0-9a-f]{8}", build="\w+", variant="\w+", )"
        R"(author="[^"]+", country="[A-Z]{2}")");
    EXPECT_TRUE(std::regex_match(aboutLine(), about)) << aboutLine();
    EXPECT_NE(aboutLine().find("version=\"" + engineVersion() + "\""), std::string::npos);
}

}  // namespace
}  // namespace morrow
