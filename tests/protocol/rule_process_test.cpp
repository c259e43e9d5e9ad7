// INFO RULE through the real program: which rule the engine then plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/renju_rule.h"
#include "harness/temp_directory.h"
#include "support/about_line.h"
#include "support/engine_process.h"

namespace morrow {
namespace {

using test::EngineRun;
using test::runEngineProcess;
using test::script;
using harness::TempDirectory;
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
    input.push_back(test::kAwaitMove);
    Lines expected = {"OK"};
    if (c.message) expected.push_back(c.message);
    expected.push_back(c.move);
    EXPECT_EQ(runAndKeepAnswers(input), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RuleProcess,
    ::testing::Values(RuleCase{"DefaultIsExactFive", {"START 15"}, nullptr, kBlock},
                      RuleCase{"FreestyleBeforeStart", {"INFO RULE 0", "START 15"}, nullptr, kSix},
                      RuleCase{"FreestyleAfterStart", {"START 15", "INFO rule 0"}, nullptr, kSix},
                      RuleCase{"ExactFive", {"INFO RULE 0", "START 15", "INFO RULE 1"}, nullptr, kBlock},
                      RuleCase{"ContinuousGameChangesNothing", {"START 15", "INFO RULE 2"}, nullptr, kSix},
                      RuleCase{"ContinuousExactFive", {"START 15", "INFO RULE 3"}, nullptr, kBlock},
                      // The engine has black: the six is an overline, forbidden.
                      RuleCase{"Renju", {"START 15", "INFO RULE 4"}, nullptr, kBlock},
                      RuleCase{"RenjuAfterFreestyle", {"INFO RULE 0", "START 15", "INFO RULE 4"}, nullptr, kBlock},
                      RuleCase{"NotANumberChangesNothing", {"INFO RULE 0", "START 15", "INFO RULE X"}, nullptr, kSix}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Caro: the engine (1) has 3..6 on row 7 with both ends blocked (2,7 and
// 8,7), so 7,7 makes a five that wins only where its ends do not count. The
// opponent (2) has a four on column 10 from the board's edge, which under
// caro blocks nothing: its one completion 10,4 must be taken.
TEST(RuleProcessCaro, AFiveBlockedAtBothEndsIsNoWin) {
    const Lines stones = {"3,7,1", "2,7,2",  "4,7,1",   "8,7,2",  "5,7,1",   "10,0,2",
                          "6,7,1", "10,1,2", "12,12,1", "10,2,2", "12,13,1", "10,3,2"};
    for (const auto& [rule, move] : {std::pair{"8", "10,4"}, std::pair{"9", "10,4"}, std::pair{"1", "7,7"}}) {
        Lines input = {"START 15", std::string("INFO RULE ") + rule, "INFO MAX_DEPTH 4", "BOARD"};
        input.insert(input.end(), stones.begin(), stones.end());
        input.push_back("DONE");
        EXPECT_EQ(runAndKeepAnswers(input), (Lines{"OK", move})) << "rule " << rule;
    }
}

// A rule that arrives with stones on the board applies to them at once.
TEST(RuleProcessMidGame, RuleChangeRebuildsTheBoard) {
    Lines input = {"START 15", "INFO MAX_DEPTH 4", "YXBOARD"};
    input.insert(input.end(), kStones.begin(), kStones.end());
    for (const char* line : {"DONE", "INFO RULE 0", "YXNBEST 1", test::kAwaitMove}) input.push_back(line);
    EXPECT_EQ(runAndKeepAnswers(input), (Lines{"OK", kSix}));
}

// The identification names the rule in force in its variant and changes
// nothing else with it, and an empty board has no forbidden point under any.
TEST(RuleProcessAbout, AboutNamesTheRuleAndAnEmptyBoardHasNoForbiddenPoint) {
    const Lines lines =
        runAndKeepAnswers({"ABOUT", "INFO RULE 0", "ABOUT", "YXSHOWFORBID", "INFO RULE 4", "ABOUT", "YXSHOWFORBID"});
    ASSERT_EQ(lines.size(), 5u);
    const std::string exactFive = "variant=\"ExactFive with ";
    ASSERT_NE(lines[0].find(exactFive), std::string::npos) << lines[0];
    const auto under = [&](const std::string& rule) {
        std::string line = lines[0];
        return line.replace(line.find(exactFive), exactFive.size(), "variant=\"" + rule + " with ");
    };
    for (const std::string& about : {lines[0], lines[1], lines[3]}) EXPECT_TRUE(test::isAboutLine(about)) << about;
    EXPECT_EQ(lines[1], under("Freestyle"));
    EXPECT_EQ(lines[2], "FORBID .");
    EXPECT_EQ(lines[3], under("Renju"));
    EXPECT_EQ(lines[4], "FORBID .");
}

// Random boards, black's stones twice as many as white's and near the
// others, with either player as black (the first stone's): YXSHOWFORBID
// under renju lists exactly the points the literal rule forbids black, and
// under exact five and caro none.
TEST(RuleProcessForbidden, ShowForbidListsWhatTheRuleForbidsBlack) {
    std::mt19937 rng(25);
    Lines input;
    std::vector<std::string> expected;
    for (int board = 0; board < 12; ++board) {
        const int black = 1 + board % 2;  // 1 the engine, 2 the opponent
        harness::renju::Grid grid{};
        Lines stones;
        int x = 7, y = 7;
        for (int n = 0; n < 36; ++n) {
            if (grid[x][y] == 0) {
                const int player = n == 0 || rng() % 3 != 0 ? black : 3 - black;
                grid[x][y] = player;
                stones.push_back(std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(player));
            }
            x = std::clamp(x + static_cast<int>(rng() % 5) - 2, 0, 14);
            y = std::clamp(y + static_cast<int>(rng() % 5) - 2, 0, 14);
        }
        std::string line = "FORBID ";
        harness::renju::Judge judge(grid, 15, 15, black);
        for (int fx = 0; fx < 15; ++fx)
            for (int fy = 0; fy < 15; ++fy)
                if (grid[fx][fy] == 0 && judge.isForbidden(fx, fy)) {
                    const char digits[] = {char('0' + fx / 10), char('0' + fx % 10), char('0' + fy / 10),
                                           char('0' + fy % 10)};
                    line.append(digits, sizeof digits);
                }
        expected.push_back(line + ".");
        expected.push_back("FORBID .");
        expected.push_back("FORBID .");
        for (const char* rule : {"4", "1", "8"}) {
            input.insert(input.end(), {"START 15", std::string("INFO RULE ") + rule, "YXBOARD"});
            input.insert(input.end(), stones.begin(), stones.end());
            input.insert(input.end(), {"DONE", "YXSHOWFORBID"});
        }
    }
    Lines forbidLines;
    for (const std::string& line : runAndKeepAnswers(input))
        if (line.rfind("FORBID", 0) == 0) forbidLines.push_back(line);
    EXPECT_EQ(forbidLines, expected);
    // The boards must reach the rule at all.
    EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](const std::string& l) { return l.size() > 8; }), 4);
}


}  // namespace
}  // namespace morrow
