// The same positions searched under caro and under exact five: under caro a
// five blocked at both ends by the other colour wins nothing, the edge
// blocks nothing, and a stone on a five's free end stops it when the other
// end holds a stone already, so the search finds wins that exact five does
// not allow and gives up none that caro does not allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/search_fixture.h"

namespace morrow {
namespace {

using test::SearchResult;
using test::searchToDepth;
using test::setUpPosition;
using test::Stone;
using test::stoneMove;

using CaroSearchTest = test::SearchNodeTest;

struct Expectation {
    std::vector<Stone> bestMoves;  // the best move is one of these (any when empty)
    Value minScore;                // the score lies in minScore..maxScore
    Value maxScore;
};

struct CaroCase {
    const char* name;
    std::vector<Stone> x, o;  // X to move on a 15 x 15 board
    int depth;
    Expectation caro;
    Expectation exactFive;
};

constexpr Value kNotLost = -kValueProven + 1;
constexpr Value kNotWon = kValueProven - 1;

TEST_F(CaroSearchTest, BlockedEndsDecideTheSearch) {
    const CaroCase cases[] = {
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
    for (const CaroCase& c : cases) {
        for (Rule rule : {Rule::Caro, Rule::ExactFive}) {
            const Expectation& want = rule == Rule::Caro ? c.caro : c.exactFive;
            const char* ruleName = rule == Rule::Caro ? "caro" : "exact five";
            test::clearSearchState();
            Position& pos = setUpPosition(15, 15, c.x, c.o, Color::X, rule);
            const SearchResult result = searchToDepth(pos, c.depth);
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
