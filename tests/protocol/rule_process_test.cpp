// INFO RULE through the real program: which rule the engine then plays, and
// what it says when asked for a rule it cannot play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/about_line.h"
#include "support/engine_process.h"
#include "support/interactive_engine.h"

namespace morrow {
namespace {

using test::EngineRun;
using test::runEngineProcess;
using test::script;
using test::TempDirectory;
using Lines = std::vector<std::string>;

// The engine (1) has 3..6 and 8 on row 7 with both ends blocked: filling 7,7
// makes six, a win only where five or more wins. The opponent (2) has a four
// on column 10 whose only completion is 10,7.
const Lines kStones = {"3,7,1",  "2,7,2",  "4,7,1",  "9,7,2", "5,7,1",  "10,3,2",
                       "6,7,1", "10,4,2", "8,7,1", "10,5,2", "10,2,1", "10,6,2"};
const char* const kSix = "7,7";
const char* const kBlock = "10,7";

// The script's lines with the search's own lines and blank lines left out.
Lines runAndKeepAnswers(const Lines& input) {
    TempDirectory scratch;
    const EngineRun run = runEngineProcess(script(input), scratch.path(), {});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    Lines kept;
    for (const std::string& line : run.lines)
        if (!line.empty() && line.rfind("MESSAGE depth", 0) != 0 && line.rfind("MESSAGE :-", 0) != 0)
            kept.push_back(line);
    return kept;
}

struct RuleCase {
    const char* name;
    Lines before;   // sent before the board
    const char* message;  // the one MESSAGE line expected before the move, or none
    const char* move;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class RuleProcess : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleProcess, PlaysTheRuleTheManagerSets) {
    const RuleCase& c = GetParam();
    Lines input = c.before;
    input.push_back("INFO MAX_DEPTH 4");
    input.push_back("BOARD");
    input.insert(input.end(), kStones.begin(), kStones.end());
    input.push_back("DONE");
    Lines expected = {"OK"};
    if (c.message) expected.push_back(c.message);
    expected.push_back(c.move);
    EXPECT_EQ(runAndKeepAnswers(input), expected);
}

const char* const kRenju = "MESSAGE Renju is not supported; playing exact five instead";
const char* const kCaro = "MESSAGE Caro is not supported; playing exact five instead";

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleProcess,
    ::testing::Values(RuleCase{"DefaultIsExactFive", {"START 15"}, nullptr, kBlock},
                      RuleCase{"FreestyleBeforeStart", {"INFO RULE 0", "START 15"}, nullptr, kSix},
                      RuleCase{"FreestyleAfterStart", {"START 15", "INFO rule 0"}, nullptr, kSix},
                      RuleCase{"ExactFive", {"INFO RULE 0", "START 15", "INFO RULE 1"}, nullptr, kBlock},
                      RuleCase{"ContinuousGameChangesNothing", {"START 15", "INFO RULE 2"}, nullptr, kSix},
                      RuleCase{"ContinuousExactFive", {"START 15", "INFO RULE 3"}, nullptr, kBlock},
                      RuleCase{"Renju", {"START 15", "INFO RULE 4"}, kRenju, kBlock},
                      RuleCase{"RenjuAfterFreestyle", {"INFO RULE 0", "START 15", "INFO RULE 4"}, kRenju, kBlock},
                      RuleCase{"Caro", {"START 15", "INFO RULE 8"}, kCaro, kBlock},
                      RuleCase{"CaroFreestyle", {"START 15", "INFO RULE 9"}, kCaro, kBlock},
                      RuleCase{"NotANumberChangesNothing", {"INFO RULE 0", "START 15", "INFO RULE X"}, nullptr,
                               kSix}),
    [](const auto& info) { return std::string(info.param.name); });

// A rule that arrives with stones on the board applies to them at once.
TEST(RuleProcessMidGame, RuleChangeRebuildsTheBoard) {
    Lines input = {"START 15", "INFO MAX_DEPTH 4", "YXBOARD"};
    input.insert(input.end(), kStones.begin(), kStones.end());
    for (const char* line : {"DONE", "INFO RULE 0", "YXNBEST 1"}) input.push_back(line);
    EXPECT_EQ(runAndKeepAnswers(input), (Lines{"OK", kSix}));
}

// Neither rule forbids a point, and the identification does not change.
TEST(RuleProcessAbout, AboutAndForbiddenPointsAreTheSameUnderEveryRule) {
    const Lines lines =
        runAndKeepAnswers({"ABOUT", "INFO RULE 0", "ABOUT", "YXSHOWFORBID", "INFO RULE 4", "ABOUT", "YXSHOWFORBID"});
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(test::isAboutLine(lines[0])) << lines[0];
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2], "FORBID .");
    EXPECT_EQ(lines[3], kRenju);
    EXPECT_EQ(lines[4], lines[0]);
    EXPECT_EQ(lines[5], "FORBID .");
}

}  // namespace
}  // namespace morrow
