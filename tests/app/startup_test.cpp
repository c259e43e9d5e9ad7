/*
 * Feeds word lists to parseCommandLine and compares the resulting options with a table of expected
 * values, one test run per row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace morrow {
namespace {

// Rows are filled by position, so the field order matters: swapping threads and multiPV would
// still compile. The last two fields have defaults, and only rows about networks give them.
struct CommandLineCase {
    std::vector<std::string> words;
    bool bench;
    bool pondering;
    int threads;
    int multiPV;
    std::string databasePath;
    bool network = false;
    std::string weightsPath = "";
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsTheWords) {
    const CommandLineCase& c = GetParam();
    const CommandLineOptions options = parseCommandLine(c.words);
    EXPECT_EQ(options.bench, c.bench);
    EXPECT_EQ(options.pondering, c.pondering);
    EXPECT_EQ(options.threads, c.threads);
    EXPECT_EQ(options.multiPV, c.multiPV);
    EXPECT_EQ(options.databasePath, c.databasePath);
    EXPECT_EQ(options.network, c.network);
    EXPECT_EQ(options.weightsPath, c.weightsPath);
}

// Keywords match in either letter case, while paths keep theirs, and unknown words are skipped.
// The twenty-digit count exceeds an int and is held at 2147483647. A keyword with no word after it
// changes nothing: DATABASE alone leaves the path empty, and the second WEIGHTS keeps the path the
// first one set.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineTest,
    ::testing::Values(
        CommandLineCase{{}, false, false, 1, 1, ""},
        CommandLineCase{{"bench"}, true, false, 1, 1, ""},
        CommandLineCase{{"Pondering", "DEBUG", "trace", "info", "warn", "error", "whatever"}, false, true, 1, 1, ""},
        CommandLineCase{{"threads", "4", "MultiPV", "3"}, false, false, 4, 3, ""},
        // A count that reads as 0 (also an unreadable one) is 1; a negative one is kept.
        CommandLineCase{{"THREADS", "0", "MULTIPV", "x"}, false, false, 1, 1, ""},
        CommandLineCase{{"THREADS", "-2", "MULTIPV", "99999999999999999999"}, false, false, -2, 2147483647, ""},
        // The word after THREADS is consumed even when it is another keyword.
        CommandLineCase{{"THREADS", "BENCH"}, false, false, 1, 1, ""},
        CommandLineCase{{"THREADS"}, false, false, 1, 1, ""},
        CommandLineCase{{"database", "Games/My.db", "bench"}, true, false, 1, 1, "Games/My.db"},
        CommandLineCase{{"DATABASE"}, false, false, 1, 1, ""},
        CommandLineCase{{"network", "threads", "2"}, false, false, 2, 1, "", true},
        CommandLineCase{{"WEIGHTS", "Nets/Mine.mnet", "WEIGHTS"}, false, false, 1, 1, "", false, "Nets/Mine.mnet"}));

}  // namespace
}  // namespace morrow
