/*
 * Checks how command-line words become options and that the help text lists them. Each table row
 * pairs a list of words with the options expected from it, and one parameterized test compares
 * them field by field. Rows that expect an error are compared by message alone. The help test
 * stands apart and looks only at the layout of the printed text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace morrow {
namespace {

// Rows fill these fields by position, so a new field belongs at the end; inserted earlier, it
// would shift the values of existing rows. The words start after the program name, and an empty
// list stands for a plain start.
struct CommandLineCase {
    std::vector<std::string> words;
    bool bench;
    bool pondering;
    int threads;
    int multiPV;
    std::string databasePath;
    // From here on the fields have defaults, so a row can stop at the last one it changes. The
    // network row ends in 2, 1, "", true: two threads, one PV, no database, network on.
    bool network = false;
    std::string weightsPath = "";
    std::string error = "";  // empty when the words can be followed
    bool help = false;
    bool version = false;
    bool policy = false;
    bool noPolicy = false;
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsTheWords) {
    const CommandLineCase& c = GetParam();
    const CommandLineOptions options = parseCommandLine(c.words);
    EXPECT_EQ(options.error, c.error);
    // The other fields of an error row are placeholders. The row starting with "Pondering" lists
    // pondering as false, which is not compared because "whatever" makes the row an error.
    if (!c.error.empty()) return;
    EXPECT_EQ(options.bench, c.bench);
    EXPECT_EQ(options.pondering, c.pondering);
    EXPECT_EQ(options.threads, c.threads);
    EXPECT_EQ(options.multiPV, c.multiPV);
    EXPECT_EQ(options.databasePath, c.databasePath);
    EXPECT_EQ(options.network, c.network);
    EXPECT_EQ(options.weightsPath, c.weightsPath);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.policy, c.policy);
    EXPECT_EQ(options.noPolicy, c.noPolicy);
}

// Keywords match in either letter case, while paths keep theirs, as "Games/My.db" shows. An error
// about a missing value repeats the word as it was typed, hence "Database needs a value (path)".
// The count with twenty digits is held at 2147483647, the largest 32-bit int, instead of
// overflowing.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineTest,
    ::testing::Values(
        CommandLineCase{{}, false, false, 1, 1, ""}, CommandLineCase{{"bench"}, true, false, 1, 1, ""},
        // The log-level words some managers pass are taken and change nothing.
        CommandLineCase{{"Pondering", "DEBUG", "trace", "info", "warn", "error"}, false, true, 1, 1, ""},
        CommandLineCase{{"threads", "4", "MultiPV", "3"}, false, false, 4, 3, ""},
        // A count that reads as 0 (also an unreadable one) is 1; a negative one is kept.
        CommandLineCase{{"THREADS", "0", "MULTIPV", "x"}, false, false, 1, 1, ""},
        CommandLineCase{{"THREADS", "-2", "MULTIPV", "99999999999999999999"}, false, false, -2, 2147483647, ""},
        // The word after THREADS is consumed even when it is another keyword.
        CommandLineCase{{"THREADS", "BENCH"}, false, false, 1, 1, ""},
        CommandLineCase{{"database", "Games/My.db", "bench"}, true, false, 1, 1, "Games/My.db"},
        CommandLineCase{{"network", "threads", "2"}, false, false, 2, 1, "", true},
        CommandLineCase{{"WEIGHTS", "Nets/Mine.mnet"}, false, false, 1, 1, "", false, "Nets/Mine.mnet"},
        // The policy beside the hand-written evaluation, and a network's value without its policy.
        CommandLineCase{
            {"Policy", "WEIGHTS", "a.mnet"}, false, false, 1, 1, "", false, "a.mnet", "", false, false, true},
        CommandLineCase{{"network", "NOPOLICY"}, false, false, 1, 1, "", true, "", "", false, false, false, true},
        CommandLineCase{
            {"WEIGHTS", "a.mnet", "nopolicy"}, false, false, 1, 1, "", false, "a.mnet", "", false, false, false, true},
        // Words that contradict each other.
        CommandLineCase{{"POLICY", "network"},
                        false,
                        false,
                        1,
                        1,
                        "",
                        false,
                        "",
                        "POLICY and NETWORK choose different evaluations"},
        CommandLineCase{
            {"nopolicy", "POLICY"}, false, false, 1, 1, "", false, "", "POLICY and NOPOLICY contradict each other"},
        CommandLineCase{{"--help"}, false, false, 1, 1, "", false, "", "", true},
        CommandLineCase{{"-H"}, false, false, 1, 1, "", false, "", "", true},
        CommandLineCase{{"network", "--Version"}, false, false, 1, 1, "", true, "", "", false, true},
        // An unknown word, or a word without its value, is named; nothing after it is read.
        CommandLineCase{
            {"Pondering", "whatever", "--bogus"}, false, false, 1, 1, "", false, "", "unknown word \"whatever\""},
        CommandLineCase{{"-help"}, false, false, 1, 1, "", false, "", "unknown word \"-help\""},
        CommandLineCase{{"THREADS"}, false, false, 1, 1, "", false, "", "THREADS needs a value (n)"},
        CommandLineCase{{"bench", "Database"}, false, false, 1, 1, "", false, "", "Database needs a value (path)"},
        CommandLineCase{
            {"WEIGHTS", "a.mnet", "WEIGHTS"}, false, false, 1, 1, "", false, "", "WEIGHTS needs a value (path)"}));

TEST(CommandLineHelp, ListsEveryWordOnALineOfItsOwn) {
    const std::string help = commandLineHelp();
    for (const char* word : {"BENCH", "PONDERING", "THREADS n", "MULTIPV n", "DATABASE path", "NETWORK", "POLICY",
                             "NOPOLICY", "WEIGHTS path", "TRACE, DEBUG, INFO, WARN, ERROR", "--help, -h", "--version"})
        EXPECT_NE(help.find("\n  " + std::string(word) + " "), std::string::npos) << word;
}

}  // namespace
}  // namespace morrow
