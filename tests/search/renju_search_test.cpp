// The search under renju, each case against a rule where the forbidden
// point does not exist: black passes over a forbidden point that would win
// elsewhere, white wins by making black's only defence a forbidden point,
// and a black "four" whose completion would be an overline asks white for
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/forbidden_points.h"
#include "support/search_fixture.h"

namespace morrow {
namespace {

using test::Stone;
using test::stoneMove;

using RenjuSearchTest = test::SearchNodeTest;

constexpr Value kWinInThree = kValueWin - 3;

struct Expectation {
    Rule rule;
    bool bestIsKeyMove;  // the best move is the case's key move
    bool winsInThree;    // the score is a win in three plies
};

struct RenjuCase {
    const char* name;
    std::vector<Stone> x, o;  // X to move on a 15 x 15 board
    Color black;
    Stone keyMove;
    std::vector<Expectation> expectations;
};

const char* ruleName(Rule rule) {
    return rule == Rule::Renju ? "renju" : rule == Rule::Freestyle ? "freestyle" : "exact five";
}

TEST_F(RenjuSearchTest, ForbiddenPointsDecideTheSearch) {
    const RenjuCase cases[] = {
        // X, black, has a double four at 6,7 (row 7 and column 6, each closed
        // by an O stone): a win anywhere but in renju, where it is forbidden.
        {"black passes over a forbidden double four",
         {{3, 7}, {4, 7}, {5, 7}, {6, 4}, {6, 5}, {6, 6}},
         {{2, 7}, {6, 3}, {11, 11}, {12, 2}},
         Color::X,
         {6, 7},
         {{Rule::ExactFive, true, true}, {Rule::Renju, false, false}}},
        // O, black, has a double three at 7,7; X's four on the diagonal
        // 3,3..6,6 (closed by O at 2,2) is completed only there.
        {"white forces black onto a forbidden point",
         {{3, 3}, {4, 4}, {5, 5}, {12, 1}},
         {{2, 2}, {5, 7}, {6, 7}, {7, 5}, {7, 6}},
         Color::O,
         {6, 6},
         {{Rule::Renju, true, true}, {Rule::ExactFive, false, false}}},
        // O, black, has O O O O . O on row 7 closed by X at 2,7: only 7,7
        // completes it, into six. X's open three on row 10 wins unless the
        // six is a five.
        {"black's four completed only by an overline is no threat",
         {{2, 7}, {5, 10}, {6, 10}, {7, 10}},
         {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {8, 7}},
         Color::O,
         {7, 7},
         {{Rule::Renju, false, true}, {Rule::Freestyle, true, false}}},
    };
    for (const RenjuCase& c : cases) {
        for (const Expectation& want : c.expectations) {
            clearSearchState();
            Position& pos = setUpPosition(15, 15, c.x, c.o, Color::X, want.rule, c.black);
            const Move key = stoneMove(c.keyMove, Color::X);
            const test::DeepeningResult result = searchToDepth(pos, 4);
            ASSERT_EQ(result.completedDepth, 4) << c.name << ", " << ruleName(want.rule);
            EXPECT_EQ(sameMove(result.bestMove, key), want.bestIsKeyMove)
                << c.name << ", " << ruleName(want.rule) << ": best move " << squareX(moveSquare(result.bestMove))
                << "," << squareY(moveSquare(result.bestMove)) << " score " << result.score;
            EXPECT_EQ(result.score == kWinInThree, want.winsInThree)
                << c.name << ", " << ruleName(want.rule) << ": score " << result.score;
            // Black's forbidden points are never among the root moves.
            if (want.rule == Rule::Renju && c.black == Color::X) {
                for (const RootMove& rm : result.rootMoves)
                    EXPECT_FALSE(isForbiddenPoint(pos, moveSquare(rm.pv.front()), Color::X)) << c.name;
            }
        }
    }
}

}  // namespace
}  // namespace morrow
