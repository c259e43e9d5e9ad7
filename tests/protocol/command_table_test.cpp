/*
 * Tests lookupCommand from two sides. A loop over kCommandTable checks each word alone and with an
 * argument, so a word added to the table is covered without a new case. A parameterized suite then
 * feeds single lines that probe where a word ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/command_table.h"

namespace morrow {
namespace {

TEST(LookupCommand, FindsEveryWordAloneAndWithAnArgument) {
    for (const CommandWord& entry : kCommandTable) {
        const std::string word(entry.word);
        EXPECT_EQ(lookupCommand(word).command, entry.command) << word;
        // Three blanks before the argument and one after it: "1,2" comes back only if both ends
        // are trimmed.
        const std::string line = word + "   1,2 ";
        const CommandLine withArgument = lookupCommand(line);
        EXPECT_EQ(withArgument.command, entry.command) << word;
        EXPECT_EQ(withArgument.word, entry.word);
        EXPECT_EQ(withArgument.argument, "1,2");
    }
}

struct LookupCase {
    const char* line;
    Command command;
    const char* argument;
};

class LookupCommandTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupCommandTest, MatchesAWordFollowedByABlankOrTheEnd) {
    const CommandLine result = lookupCommand(GetParam().line);
    EXPECT_EQ(result.command, GetParam().command);
    EXPECT_EQ(result.argument, GetParam().argument);
}

// Only a blank or the end of the line closes a word, so a tab, a comma or a further letter gives
// Unknown with an empty argument. Case counts, and so does a leading blank.
INSTANTIATE_TEST_SUITE_P(
    Lines, LookupCommandTest,
    ::testing::Values(LookupCase{"YXBOARDX", Command::Unknown, ""}, LookupCase{"YXBOARD ", Command::YxBoard, ""},
                      LookupCase{"YXBLOCKRESET", Command::YxBlockReset, ""},
                      LookupCase{"YXBLOCKUNDO", Command::YxBlockUndo, ""},
                      LookupCase{"RECTSTART 15,20", Command::RectStart, "15,20"},
                      LookupCase{"RESTART", Command::Restart, ""}, LookupCase{"ENDX", Command::Unknown, ""},
                      LookupCase{"TURN\t7,7", Command::Unknown, ""}, LookupCase{"TURN7,7", Command::Unknown, ""},
                      LookupCase{"turn 7,7", Command::Unknown, ""}, LookupCase{"", Command::Unknown, ""},
                      LookupCase{"INFO  TIMEOUT_TURN 5000 \r", Command::Info, "TIMEOUT_TURN 5000"},
                      LookupCase{" TURN 7,7", Command::Unknown, ""}));

}  // namespace
}  // namespace morrow
