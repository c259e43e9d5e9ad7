// Static evaluation, the quick win test and mustDefend, on hand-built
// positions with known outcomes, for both sides to move.
#include <gtest/gtest.h>

#include <vector>

#include "board/cell_class.h"
#include "board/evaluation.h"
#include "board/evaluation_weights.h"
#include "support/stone_lists.h"

namespace morrow {
namespace {

using namespace test;

// The hand-written evaluation, which a position has until its owner chooses a network.
class Evaluation : public ::testing::TestWithParam<Color> {
protected:
    // The side under test is also the side to move in each position these tests build, so results
    // read from the mover's view: positive is good for me().
    Color me() const { return GetParam(); }
    // Gives the first list to me() and the second to the other colour, then puts me() on move. A
    // test therefore states its stones once and runs with X and O in either role.
    std::unique_ptr<Position> board(const std::vector<Stone>& mine, const std::vector<Stone>& theirs,
                                    Rule rule = Rule::ExactFive) const {
        return positionWith(15, 15, me(), mine, theirs, me(), rule);
    }
    // Returns a pointer into the live state, so a test can write a class count directly and the
    // next evaluate or mustDefend call reads it, with no stones on the board. Index it by
    // CellClass.
    std::uint16_t* counters(Position& pos, Color side) const { return currentState(pos).classCount[sideIndex(side)]; }
};

INSTANTIATE_TEST_SUITE_P(BothSides, Evaluation, ::testing::Values(Color::X, Color::O),
                         [](const auto& paramInfo) { return paramInfo.param == Color::X ? "XToMove" : "OToMove"; });

TEST_P(Evaluation, EmptyBoardIsEven) {
    auto pos = board({}, {});
    EXPECT_EQ(evaluate(*pos), 0);
    EXPECT_EQ(evaluateWithQuickTest(*pos), 0);
    EXPECT_FALSE(mustDefend(*pos));
}

// The value of a sum seen from X's side: scaled, truncated toward zero (so
// that the two sides' values of one position are exact opposites).
Value scaledForX(std::int32_t sum) {
    // Works on the magnitude and puts the sign back afterwards, so scaledForX(-s) is exactly
    // -scaledForX(s). Multiplying before dividing keeps the fraction until the last step.
    const std::int32_t scaled = kValueScale * (sum < 0 ? -sum : sum) / kEvaluationDivisor;
    return sum < 0 ? -scaled : scaled;
}

TEST_P(Evaluation, ScalesTheSumTruncatingTowardZero) {
    // Sums just below and at multiples of the divisor, of both signs.
    for (const std::int32_t evalSum : {-7, 7, -8, 8, -15, 17, -800, kEvaluationDivisor - 1, -kEvaluationDivisor}) {
        auto pos = board({}, {});
        // The board is empty and evaluates to 0, so the sum written here is the whole input to the
        // evaluation.
        currentState(*pos).evalSum = evalSum;
        const Value forX = scaledForX(evalSum);
        // evalSum is kept from X's side while evaluate answers for the side to move, hence the
        // change of sign when O moves.
        EXPECT_EQ(evaluate(*pos), me() == Color::X ? forX : -forX) << "evalSum " << evalSum;
    }
}

TEST_P(Evaluation, SubtractsTheEvaluationBiasFromXsSide) {
    auto pos = board({}, {});
    // With a sum of 0 on the empty board, a bias of 42 leaves -42 from X's side.
    pos->evaluationBias = 42;
    const Value forX = scaledForX(-42);
    // Were -42 to truncate to 0, the next check would hold even if the bias were ignored.
    EXPECT_NE(forX, 0);
    EXPECT_EQ(evaluate(*pos), me() == Color::X ? forX : -forX);
}

TEST_P(Evaluation, WeighsClassCountersForBothSides) {
    // One square of each weighted class, for the side to move and then for
    // the other side: that class's weight, with the sign of its side.
    for (int cls = kFirstWeightedClass; cls < kFirstWeightedClass + kWeightedClasses; ++cls) {
        auto pos = board({}, {});
        counters(*pos, me())[cls] = 1;
        // The weights already belong to the mover or the other side, so the expected value has no
        // change of sign for O. scaledForX serves here only for its scaling and truncation.
        EXPECT_EQ(evaluate(*pos), scaledForX(kMoverWeight[cls - kFirstWeightedClass])) << "class " << cls;
        // The mover's counter has to go back to 0, or the next value would mix both sides'
        // weights.
        counters(*pos, me())[cls] = 0;
        counters(*pos, oppositeColor(me()))[cls] = 1;
        EXPECT_EQ(evaluate(*pos), scaledForX(-kOtherWeight[cls - kFirstWeightedClass])) << "class " << cls;
    }
    // Classes 0, 1 and 10 carry no weight.
    auto pos = board({}, {});
    for (int cls : {ClassNone, ClassForbidden, ClassHasFive}) counters(*pos, me())[cls] = 3;
    EXPECT_EQ(evaluate(*pos), 0);
}

TEST_P(Evaluation, SameForEitherColourOnMirroredBoards) {
    // The stones of both sides exchanged, and the side to move with them.
    const std::vector<std::vector<Stone>> games[] = {
        {{{7, 7}}, {{8, 8}}},
        {{{7, 7}, {8, 7}, {9, 8}}, {{7, 8}, {6, 6}}},
        {{{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}}, {{4, 7}, {0, 0}, {14, 3}}},
    };
    for (const auto& game : games) {
        auto mine = positionWith(15, 15, me(), {}, {}, me());
        auto swapped = positionWith(15, 15, oppositeColor(me()), {}, {}, oppositeColor(me()));
        for (Stone p : game[0]) {
            makeMove(*mine, bare(p, me()));
            makeMove(*swapped, bare(p, oppositeColor(me())));
        }
        for (Stone p : game[1]) {
            makeMove(*mine, bare(p, oppositeColor(me())));
            makeMove(*swapped, bare(p, me()));
        }
        // The stones went down in a block of one colour and then a block of the other, not by
        // turns, so the side to move is set explicitly before evaluating.
        setSideToMove(*mine, me());
        setSideToMove(*swapped, oppositeColor(me()));
        EXPECT_EQ(evaluate(*mine), evaluate(*swapped));
        // A value given from X's side instead of the mover's would have opposite signs on the two
        // boards. Only 0 could hide that, so 0 is ruled out.
        EXPECT_NE(evaluate(*mine), 0);
    }
}

struct QuickCase {
    const char* name;
    std::vector<Stone> mine, theirs;
    // Positive when the side to move wins, negative when it loses, 0 when the quick test decides
    // nothing. The magnitude is subtracted from kValueInfinite, so a smaller one is a more extreme
    // score.
    int result;
};

// In the first four-three case, (8,7) makes a four on 5..8 of row 7, closed at (4,7), and a three
// in column 8. The other side must answer at (9,7). When it already has (9,8), (9,9) and (9,10),
// that answer makes a four of its own and the result drops from 6 to 0; with its three stones in
// column 11 the answer gains nothing and the result stays 6.
const QuickCase kQuickCases[] = {
    {"own five on the board", {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}, {{3, 9}}, 1},
    {"their five on the board", {{3, 9}}, {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}}, -1},
    {"own five square", {{3, 7}, {4, 7}, {5, 7}, {6, 7}}, {{2, 7}}, 2},
    {"their open four", {{12, 12}}, {{3, 7}, {4, 7}, {5, 7}, {6, 7}}, -3},
    {"own open three", {{5, 7}, {6, 7}, {7, 7}}, {{12, 12}}, 4},
    {"own four-three against no four", {{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}}, {{4, 7}}, 6},
    {"own four-three, their four on its completion square",
     {{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}, {9, 11}},
     {{4, 7}, {9, 8}, {9, 9}, {9, 10}},
     0},
    {"own four-three, their four elsewhere",
     {{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}, {11, 0}},
     {{4, 7}, {11, 1}, {11, 2}, {11, 3}},
     6},
    {"own double three against no four", {{6, 7}, {7, 7}, {8, 8}, {8, 9}}, {{12, 2}}, 6},
    {"own double three against a four", {{6, 7}, {7, 7}, {8, 8}, {8, 9}, {9, 13}}, {{10, 13}, {11, 13}, {12, 13}}, 0},
    {"their closed four, blocked for nothing", {{2, 7}}, {{3, 7}, {4, 7}, {5, 7}, {6, 7}}, 0},
    {"their closed four, whose block makes our open four",
     {{3, 8}, {5, 5}, {6, 6}, {7, 7}},
     {{4, 8}, {5, 8}, {6, 8}, {7, 8}},
     4},
    {"their closed four and an open three", {{2, 7}}, {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {5, 11}, {6, 11}, {7, 11}}, -5},
    {"their closed four; our block makes a four whose block makes their open four",
     {{3, 8}, {8, 9}, {8, 10}, {8, 11}},
     {{4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 12}, {5, 7}, {6, 7}, {7, 7}},
     -5},
    {"their open three, blocked in time", {}, {{5, 7}, {6, 7}, {7, 7}}, 0},
    {"their two open threes", {}, {{3, 3}, {4, 3}, {5, 3}, {3, 11}, {4, 11}, {5, 11}}, -5},
    {"their two open threes against our four",
     {{10, 13}, {11, 13}, {12, 13}},
     {{9, 13}, {3, 3}, {4, 3}, {5, 3}, {3, 11}, {4, 11}, {5, 11}},
     0},
};

TEST_P(Evaluation, QuickResultOfKnownOutcomes) {
    for (const QuickCase& c : kQuickCases) {
        SCOPED_TRACE(c.name);
        auto pos = board(c.mine, c.theirs);
        // The quick test may play and take back moves while it looks for a win, so the key, the
        // stone count and the side to move are compared with their values from before.
        const std::uint64_t key = positionKey(*pos);
        const std::uint64_t stones = pos->stoneCount;
        EXPECT_EQ(quickResult(*pos), c.result);
        // Result 2 becomes kValueInfinite - 2 and result -3 becomes -(kValueInfinite - 3). An
        // undecided 0 falls through to the ordinary evaluation.
        const Value expected = c.result > 0 ? kValueInfinite - c.result
                               : c.result < 0 ? -(kValueInfinite + c.result)
                                              : evaluate(*pos);
        EXPECT_EQ(evaluateWithQuickTest(*pos), expected);
        EXPECT_EQ(positionKey(*pos), key);
        EXPECT_EQ(pos->stoneCount, stones);
        EXPECT_EQ(pos->xToMove, me() == Color::X);
    }
}

// Caro against exact five on the same stones: a stone on a five's free end
// stops it when the other end holds a stone already, so a four has more
// defences, two five squares may fall to one stone, and a four whose five
// would be blocked at both ends is no four at all.
TEST_P(Evaluation, QuickResultUnderCaroKnowsTheBlockedEnds) {
    struct CaroCase {
        const char* name;
        std::vector<Stone> mine, theirs;
        int caro, exactFive;
    };
    // In the first case their four on 3..6 of row 7 has five squares at 2 and 7. Our stone on 7
    // leaves them 2..6, shut in by our stones on 1 and 7, which is no win under Caro; under exact
    // five it still wins, so the result there is -3. The last case shows that the edge does not
    // count as a blocked end: 0..4 with a stone on 5 is a win.
    const CaroCase cases[] = {
        {"their two five squares, one stone on either stops both",
         {{1, 7}, {8, 7}},
         {{3, 7}, {4, 7}, {5, 7}, {6, 7}},
         0,
         -3},
        {"their four, held only by a stone on its far end, which also blocks their three",
         {{2, 7}},
         {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {8, 8}, {8, 9}, {8, 10}},
         0,
         -5},
        {"their fives blocked at both ends threaten nothing against our open three",
         {{5, 10}, {6, 10}, {7, 10}, {2, 3}, {8, 3}, {12, 2}, {12, 8}},
         {{3, 3}, {4, 3}, {5, 3}, {6, 3}, {12, 3}, {12, 4}, {12, 5}, {12, 6}},
         4,
         -3},
        {"own four-three, their block would make a four blocked at both ends",
         {{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}, {9, 11}, {9, 5}},
         {{4, 7}, {9, 8}, {9, 9}, {9, 10}},
         6,
         0},
        {"own five blocked at both ends is no win", {{2, 7}, {3, 7}, {4, 7}, {5, 7}}, {{1, 7}, {7, 7}}, 0, 2},
        {"own five at the edge wins", {{0, 7}, {1, 7}, {2, 7}, {3, 7}}, {{5, 7}}, 2, 2},
    };
    for (const CaroCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto caro = board(c.mine, c.theirs, Rule::Caro);
        const std::uint64_t key = positionKey(*caro);
        EXPECT_EQ(quickResult(*caro), c.caro);
        EXPECT_EQ(positionKey(*caro), key);
        // board defaults to exact five, so the same stones are judged again and the difference
        // comes from the rule alone.
        EXPECT_EQ(quickResult(*board(c.mine, c.theirs)), c.exactFive);
    }
}

// Literal scores pin kValueInfinite itself; the table test computes with the constant and would
// follow any change to it.
TEST_P(Evaluation, QuickTestScoresOfTheWorkedExamples) {
    // One own five square: 32001 - 2; their two five squares: -(32001 - 3);
    // own four-three against no four: 32001 - 6.
    EXPECT_EQ(evaluateWithQuickTest(*board({{3, 7}, {4, 7}, {5, 7}, {6, 7}}, {{2, 7}})), 31999);
    EXPECT_EQ(evaluateWithQuickTest(*board({{12, 12}}, {{3, 7}, {4, 7}, {5, 7}, {6, 7}})), -31998);
    EXPECT_EQ(evaluateWithQuickTest(*board({{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}}, {{4, 7}})), 31995);
}

// The highest class present decides, not how many squares have it: one ClassHasFive of theirs
// outranks four ClassFive of ours. On equal classes the mover comes first and need not defend.
TEST_P(Evaluation, MustDefendWhenTheirBestThreatOutranksOurs) {
    struct Counts {
        CellClass cls;
        std::uint16_t mine, theirs;
    };
    struct Case {
        std::vector<Counts> counts;
        // The mover's hasFour flag. It lifts the need to defend against a double three, but not
        // against a four-three.
        bool ownFour;
        bool defend;
    };
    const Case cases[] = {
        {{}, false, false},
        {{{ClassFive, 0, 1}, {ClassWinningFour, 2, 0}}, false, true},
        {{{ClassFive, 1, 1}}, false, false},
        {{{ClassWinningFour, 1, 0}, {ClassFourThree, 0, 3}}, false, false},
        {{{ClassFourThree, 0, 1}}, true, true},
        {{{ClassHasFive, 0, 1}, {ClassFive, 4, 0}}, false, true},
        {{{ClassHasFive, 1, 0}, {ClassFive, 0, 4}}, false, false},
        {{{ClassDoubleThree, 0, 1}}, false, true},
        {{{ClassDoubleThree, 0, 1}}, true, false},
        {{{ClassDoubleThree, 1, 1}}, false, false},
        {{{ClassFour, 0, 5}, {ClassFourPlus, 0, 5}}, false, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // A new board for each case, so counts written for one do not leak into the next.
        auto pos = board({}, {});
        for (const Counts& c : cases[i].counts) {
            counters(*pos, me())[c.cls] = c.mine;
            counters(*pos, oppositeColor(me()))[c.cls] = c.theirs;
        }
        currentState(*pos).hasFour[sideIndex(me())] = cases[i].ownFour;
        EXPECT_EQ(mustDefend(*pos), cases[i].defend) << "case " << i;
    }
}

}  // namespace
}  // namespace morrow
