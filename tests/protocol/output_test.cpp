/*
 * Checks the text the engine writes: how formatLine joins its pieces, how sendLine puts lines on
 * standard output, and what the identification line looks like. The shape checker isAboutLine is
 * tried on handwritten lines as well, since the identification test relies on it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "protocol/identification.h"
#include "protocol/output.h"
#include "support/about_line.h"

namespace morrow {
namespace {

TEST(FormatLine, JoinsTextsAndDecimalIntegers) {
    EXPECT_EQ(formatLine("ERROR my move [", 3, ",", 4, "]"), "ERROR my move [3,4]");
    EXPECT_EQ(formatLine(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
    // No separator is added between the pieces, so -1 followed by 7 reads as -17.
    EXPECT_EQ(formatLine(std::numeric_limits<std::int64_t>::min(), std::string(" "), -1, std::uint32_t{7}),
              "-9223372036854775808 -17");
}

TEST(SendLine, WritesOneLinePerCallAndKeepsEmbeddedNewlines) {
    ::testing::internal::CaptureStdout();
    // One call can send two lines: the inner newline passes through, and only one more is added at
    // the end.
    sendLine("MESSAGE a\nMESSAGE b");
    sendLine("OK");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "MESSAGE a\nMESSAGE b\nOK\n");
}

// The rejected lines have, in turn, a variant without its network part, a seven-digit hash, a
// space at the end and no space after the first comma.
TEST(AboutLineShape, RejectsOtherShapes) {
    EXPECT_FALSE(test::isAboutLine(
        R"(name="Morrow", version="1.0.5-main-0123abcd", build="Release", variant="ExactFive", author="A", country="NL")"));
    EXPECT_TRUE(test::isAboutLine(
        R"(name="Morrow", version="1.0.5-main-0123abcd", build="Release", variant="ExactFive with the built-in network", author="A B", country="NL")"));
    EXPECT_FALSE(test::isAboutLine(
        R"(name="Morrow", version="1.0.5-main-0123abc", build="Release", variant="ExactFive with the built-in network", author="A", country="NL")"));
    EXPECT_FALSE(test::isAboutLine(
        R"(name="Morrow", version="1.0.5-main-0123abcd", build="Release", variant="ExactFive with the built-in network", author="A", country="NL" )"));
    EXPECT_FALSE(test::isAboutLine(
        R"(name="Morrow",version="1.0.5-main-0123abcd", build="Release", variant="ExactFive with the built-in network", author="A", country="NL")"));
}

TEST(Identification, AboutLineHasTheSixFieldsInOrder) {
    const std::string about = aboutLine(Rule::ExactFive, NetworkUse{});
    EXPECT_TRUE(test::isAboutLine(about)) << about;
    // The shape check does not tie the version to this build, so it is compared with
    // engineVersion(); the closing quote rules out a longer version.
    EXPECT_NE(about.find("version=\"" + engineVersion() + "\""), std::string::npos);
}

}  // namespace
}  // namespace morrow
