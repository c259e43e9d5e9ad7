// The same positions searched under both winning rules: where five or more
// wins, a six is a win to make and to stop, and a four whose completion
// makes six is a four; under exact five neither counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/search_fixture.h"

namespace morrow {
namespace {

using test::Stone;
using test::stoneMove;

using RuleSearchTest = test::SearchNodeTest;

struct Expectation {
    std::vector<Stone> bestMoves;  // the best move is one of these
    Value minScore;                // the score lies in minScore..maxScore
    Value maxScore;
};

struct RuleCase {
    const char* name;
    std::vector<Stone> x, o;  // X to move on a 15 x 15 board
    int depth;
    Expectation freestyle;
    Expectation exactFive;
};

constexpr Value kNotLost = -kValueProven + 1;
constexpr Value kNotWon = kValueProven - 1;

TEST_F(RuleSearchTest, SixesCountOnlyWhereFiveOrMoreWins) {
    const RuleCase cases[] = {
        {"completing a six is the only win",
         {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {8, 7}, {10, 2}},
         {{2, 7}, {9, 7}, {10, 3}, {10, 4}, {10, 5}, {10, 6}},
         4,
         {{{7, 7}}, kValueWin - 1, kValueWin - 1},
         // The six is no win; the opponent's four must be blocked.
         {{{10, 7}}, kNotLost, kNotWon}},
        {"the opponent threatens a six",
         {{2, 7}, {9, 7}, {11, 3}, {11, 4}, {11, 5}},
         {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {8, 7}},
         4,
         {{{7, 7}}, kNotLost, kNotWon},
         // No threat: the open three becomes an open four and wins.
         {{{11, 2}, {11, 6}}, kValueWin - 3, kValueWin - 3}},
        {"a four whose completion makes six leads a four-three",
         {{3, 7}, {6, 7}, {7, 7}, {8, 7}, {5, 5}, {5, 6}},
         {{9, 7}, {12, 12}, {12, 1}, {1, 12}, {13, 13}, {1, 1}},
         6,
         {{{5, 7}}, kValueWin - 5, kValueWin - 5},
         // Without that four the attack takes at least two plies more.
         {{}, kNotLost, kValueWin - 7}},
    };
    for (const RuleCase& c : cases) {
        for (Rule rule : {Rule::Freestyle, Rule::ExactFive}) {
            const Expectation& want = rule == Rule::Freestyle ? c.freestyle : c.exactFive;
            const char* ruleName = rule == Rule::Freestyle ? "freestyle" : "exact five";
            clearSearchState();
            Position& pos = setUpPosition(15, 15, c.x, c.o, Color::X, rule);
            const test::DeepeningResult result = searchToDepth(pos, c.depth);
            ASSERT_EQ(result.completedDepth, c.depth) << c.name << ", " << ruleName;
            EXPECT_GE(result.score, want.minScore) << c.name << ", " << ruleName;
            EXPECT_LE(result.score, want.maxScore) << c.name << ", " << ruleName;
            if (!want.bestMoves.empty()) {
                const bool listed = std::any_of(want.bestMoves.begin(), want.bestMoves.end(), [&](Stone s) {
                    return sameMove(result.bestMove, stoneMove(s, Color::X));
                });
                EXPECT_TRUE(listed) << c.name << ", " << ruleName << ": best move (" << squareX(result.bestMove)
                                    << "," << squareY(result.bestMove) << ") score " << result.score;
            }
        }
    }
}

}  // namespace
}  // namespace morrow
