// The same positions searched under two winning rules: where five or more
// wins, a six is a win to make and to stop, and a four whose completion
// makes six is a four; under exact five neither counts. Under caro a five
// blocked at both ends by the other colour wins nothing, the edge blocks
// nothing, and a stone on a five's free end stops it when the other end
// holds a stone already, so the search finds wins that exact five does not
// allow and gives up none that caro does not allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/search_fixture.h"

namespace morrow {
namespace {

using test::Stone;
using test::stoneMove;

struct Expectation {
    std::vector<Stone> bestMoves;  // the best move is one of these (any when empty)
    Value minScore;                // the score lies in minScore..maxScore
    Value maxScore;
};

struct RuleCase {
    const char* name;
    std::vector<Stone> x, o;  // X to move on a 15 x 15 board
    int depth;
    Expectation first;   // under the first rule of the test
    Expectation second;  // under the second
};

constexpr Value kNotLost = -kValueProven + 1;
constexpr Value kNotWon = kValueProven - 1;

const char* ruleName(Rule rule) {
    return rule == Rule::Freestyle ? "freestyle" : rule == Rule::Caro ? "caro" : "exact five";
}

// Searches each case under the two rules and checks the first rule's and
// the second's expectations.
class RuleSearchTest : public test::SearchNodeTest {
protected:
    template <std::size_t N>
    void expectUnderBothRules(const RuleCase (&cases)[N], Rule first, Rule second) {
        for (const RuleCase& c : cases) {
            for (Rule rule : {first, second}) {
                const Expectation& want = rule == first ? c.first : c.second;
                clearSearchState();
                Position& pos = setUpPosition(15, 15, c.x, c.o, Color::X, rule);
                const test::DeepeningResult result = searchToDepth(pos, c.depth);
                ASSERT_EQ(result.completedDepth, c.depth) << c.name << ", " << ruleName(rule);
                EXPECT_GE(result.score, want.minScore) << c.name << ", " << ruleName(rule);
                EXPECT_LE(result.score, want.maxScore) << c.name << ", " << ruleName(rule);
                if (!want.bestMoves.empty()) {
                    const bool listed = std::any_of(want.bestMoves.begin(), want.bestMoves.end(), [&](Stone s) {
                        return sameMove(result.bestMove, stoneMove(s, Color::X));
                    });
                    EXPECT_TRUE(listed) << c.name << ", " << ruleName(rule) << ": best move ("
                                        << squareX(result.bestMove) << "," << squareY(result.bestMove) << ") score "
                                        << result.score;
                }
            }
        }
    }
};

// Freestyle first, exact five second.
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
    expectUnderBothRules(cases, Rule::Freestyle, Rule::ExactFive);
}

// Caro first, exact five second.
TEST_F(RuleSearchTest, BlockedEndsDecideTheSearchUnderCaro) {
    const RuleCase cases[] = {
        {"a five at the edge wins",
         {{0, 7}, {1, 7}, {2, 7}, {3, 7}},
         {{5, 7}, {9, 9}, {9, 10}, {9, 11}},
         2,
         {{{4, 7}}, kValueWin - 1, kValueWin - 1},
         {{{4, 7}}, kValueWin - 1, kValueWin - 1}},
        {"a five blocked at both ends wins nothing",
         {{2, 7}, {3, 7}, {4, 7}, {5, 7}, {12, 12}},
         {{1, 7}, {7, 7}, {12, 2}, {11, 2}, {10, 2}},
         4,
         // The opponent's open three must be met instead.
         {{}, kNotLost, kNotWon},
         {{{6, 7}}, kValueWin - 1, kValueWin - 1}},
        {"two five squares fall to one stone",
         {{1, 7}, {8, 7}},
         {{3, 7}, {4, 7}, {5, 7}, {6, 7}},
         4,
         {{{2, 7}, {7, 7}}, kNotLost, kNotWon},
         {{}, -kValueWin, -kValueProven}},
        {"a four is held from its far end, which blocks a three too",
         {{2, 7}},
         {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {9, 8}, {10, 9}, {11, 10}},
         6,
         {{{8, 7}}, kNotLost, kNotWon},
         {{}, -kValueWin, -kValueProven}},
        {"the block of a four-three would make a four blocked at both ends",
         {{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}, {9, 11}, {9, 5}},
         {{4, 7}, {9, 8}, {9, 9}, {9, 10}},
         6,
         {{{8, 7}}, kValueWin - 5, kValueWin - 5},
         {{}, kNotLost, kValueWin - 7}},
    };
    expectUnderBothRules(cases, Rule::Caro, Rule::ExactFive);
}

}  // namespace
}  // namespace morrow
