// The training data a match saves: one line per move searched, with the
// position before it, the mover's score and the result for the mover.
#include "match/training_data.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace morrow::match {
namespace {

std::vector<std::string> dataLines(const GameSettings& settings, const Opening& opening, const GameResult& result) {
    std::ostringstream out;
    writeTrainingPositions(out, settings, opening, result);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TrainingData, OneLinePerMoveWithThePositionBeforeItAndTheResultForTheMover) {
    GameSettings settings;
    settings.size = 15;
    settings.rule = 0;
    GameResult result;
    result.moves = {{1, 1}, {2, 2}, {3, 3}};
    result.scores = {"12", "", "+M1"};
    result.end = GameEnd::Five;
    result.winner = White;  // the opening has 3 stones: white moved first after it
    EXPECT_EQ(dataLines(settings, {{7, 7}, {8, 8}, {6, 8}}, result),
              (std::vector<std::string>{"15\t0\t7,7 8,8 6,8\t1,1\t12\t1", "15\t0\t7,7 8,8 6,8 1,1\t2,2\t?\t0",
                                        "15\t0\t7,7 8,8 6,8 1,1 2,2\t3,3\t+M1\t1"}));

    result.end = GameEnd::FullBoard;
    result.winner = -1;
    const std::vector<std::string> drawn = dataLines(settings, {{7, 7}, {8, 8}}, result);
    ASSERT_EQ(drawn.size(), 3u);
    for (const std::string& line : drawn) EXPECT_TRUE(line.ends_with("\t0.5")) << line;
}

TEST(TrainingData, GamesEndedByAFaultGiveNoPositions) {
    GameResult result;
    result.moves = {{1, 1}, {2, 2}};
    result.scores = {"1", "2"};
    result.winner = Black;
    for (const GameEnd end : {GameEnd::Time, GameEnd::Illegal, GameEnd::Crash, GameEnd::Silence, GameEnd::Garbage}) {
        result.end = end;
        EXPECT_TRUE(dataLines(GameSettings{}, {{7, 7}}, result).empty()) << gameEndWord(end);
    }
}

}  // namespace
}  // namespace morrow::match
