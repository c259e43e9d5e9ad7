// The tuner: the features reproduce the engine's evaluation, the training
// data is read and filtered as described, and the fits find a scale and
// weights that are known in advance.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "board/evaluation.h"
#include "support/board_positions.h"
#include "tuner/evaluation_fit.h"
#include "tuner/training_set.h"

namespace morrow::tuner {
namespace {

using test::Stone;

// The stones played alternately from black (X), and the signed sum of their
// square bonuses, as the training-set reader builds them.
std::unique_ptr<Position> played(const std::vector<Stone>& stones, std::int32_t& squareBonusSum) {
    auto pos = test::newPosition(15, 15);
    squareBonusSum = 0;
    for (std::size_t i = 0; i < stones.size(); ++i) {
        const Color c = i % 2 == 0 ? Color::X : Color::O;
        makeMove(*pos, test::stoneMove(stones[i], c));
        // The position does not carry this sum, so it is built beside it, one stone at a time: X's
        // bonus adds and O's subtracts. For 7,7 then 8,8 it is the bonus of 7,7 minus that of 8,8,
        // whoever is to move.
        const std::int32_t bonus = pos->squareBonus[makeSquare(stones[i].x, stones[i].y)];
        squareBonusSum += c == Color::X ? bonus : -bonus;
    }
    return pos;
}

// The games hold 1, 2, 5, 8 and 9 stones, so O is to move in three and X in two, which checks the
// evaluation from both sides. No two have the same length, so the traced size names the failing
// game.
TEST(EvaluationFeatures, WithTheWeightsInForceGiveTheEngineEvaluation) {
    const std::vector<std::vector<Stone>> games = {
        {{7, 7}},
        {{7, 7}, {8, 8}},
        {{7, 7}, {8, 8}, {6, 8}, {8, 6}, {8, 7}},
        {{7, 7}, {8, 8}, {7, 8}, {7, 9}, {6, 7}, {9, 9}, {3, 3}, {12, 1}},
        {{0, 0}, {14, 14}, {1, 1}, {13, 13}, {0, 14}, {7, 7}, {2, 12}, {6, 6}, {10, 4}},
    };
    for (const std::vector<Stone>& stones : games) {
        SCOPED_TRACE(stones.size());
        std::int32_t bonusSum = 0;
        auto pos = played(stones, bonusSum);
        // evaluate() truncates toward zero; the features' value is exact.
        const double value = valueOf(weightsInForce(), featuresOf(*pos, bonusSum));
        // An exact -3.7 must compare as -3; floor would give -4 and fail on negative values.
        EXPECT_EQ(evaluate(*pos), static_cast<Value>(std::trunc(value)));
        // With a zero here the comparison above would hold whatever the positional weight was.
        EXPECT_NE(featuresOf(*pos, bonusSum)[kPositionalAt], 0);
    }
}

TEST(TrainingSetReader, KeepsQuietPositionsCountsGamesAndStopsAtABadLine) {
    // Game 1: two quiet positions. Game 2: a quiet one; white facing black's
    // four (must defend); black with the four left open (decided).
    const std::string data =
        "# size\trule\tstones\tmove\tscore\tresult\n"
        "15\t1\t7,7 8,8 6,8\t5,9\t-12\t0\n"
        "15\t1\t7,7 8,8 6,8 5,9\t9,9\t+M7\t1\n"
        "15\t0\t7,7 7,6 7,8 0,0 7,9 0,2\t7,10\t30\t0.5\n"
        "15\tfreestyle\t7,7 7,6 7,8 0,0 7,9 0,2 7,10\t0,4\t-30\t0.5\n"
        "15\t0\t7,7 7,6 7,8 0,0 7,9 0,2 7,10 0,4\t7,11\t+M1\t0.5\n";
    TrainingSet set;
    std::istringstream in(data);
    readTrainingSet(in, set);
    EXPECT_EQ(set.error, "");
    // The heading that starts with # is not counted.
    EXPECT_EQ(set.lines, 5);
    EXPECT_EQ(set.games, 2);
    EXPECT_EQ(set.decided, 1);
    EXPECT_EQ(set.defending, 1);
    ASSERT_EQ(set.positions.size(), 3u);
    // Results belong to the side to move: in the same game O, to move after three stones, has 0
    // and X, to move after four, has 1.
    EXPECT_EQ(set.positions[0].result, 0);
    ASSERT_TRUE(set.positions[0].score.has_value());
    EXPECT_EQ(*set.positions[0].score, -48);  // printed score x 4
    EXPECT_FALSE(set.positions[1].score.has_value()) << "a proven result is no score";
    EXPECT_EQ(set.positions[0].game, set.positions[1].game);
    EXPECT_NE(set.positions[1].game, set.positions[2].game);
    EXPECT_EQ(set.positions[2].result, 0.5);

    // Each line breaks one field: five fields instead of six, size 21, rule 2, a repeated square,
    // x = 15 where 14 is the last, and result 0.7. The messages are compared whole, so a change of
    // wording in the reader must be made here too.
    const struct {
        const char* line;
        const char* error;
    } bad[] = {
        {"15\t1\t7,7\t8,8\t3\n", "line 2: expected 6 tab-separated fields"},
        {"21\t1\t7,7\t8,8\t3\t1\n", "line 2: a board size from 5 to 20"},
        {"15\t2\t7,7\t8,8\t3\t1\n", "line 2: a rule freestyle, exact5, renju or caro (INFO RULE 0, 1, 4 or 8)"},
        {"15\t1\t7,7 7,7\t8,8\t3\t1\n", "line 2: stones x,y on the board, each square once"},
        {"15\t1\t7,7 15,7\t8,8\t3\t1\n", "line 2: stones x,y on the board, each square once"},
        {"15\t1\t7,7\t8,8\t3\t0.7\n", "line 2: a result 1, 0 or 0.5"},
    };
    for (const auto& c : bad) {
        TrainingSet badSet;
        std::istringstream badIn(std::string("15\t1\t7,7 8,8 6,8\t5,9\t-12\t0\n") + c.line +
                                 "15\t1\t7,7 8,8\t5,9\t1\t0\n");
        readTrainingSet(badIn, badSet);
        EXPECT_EQ(badSet.error, c.error) << c.line;
        EXPECT_EQ(badSet.positions.size(), 1u) << "reading stops at the bad line";
    }

    // Caro by its name and its number.
    TrainingSet caroSet;
    std::istringstream caroIn("15\tcaro\t7,7 8,8 6,8\t5,9\t-12\t0\n15\t8\t7,7 8,8 6,8 5,9\t9,9\t4\t1\n");
    readTrainingSet(caroIn, caroSet);
    EXPECT_EQ(caroSet.error, "");
    EXPECT_EQ(caroSet.positions.size(), 2u);
}

// Positions with random features whose targets follow sigmoid(k x value)
// of the weights given.
std::vector<TrainingPosition> synthetic(const Weights& weights, double k, int count) {
    // The fixed seed repeats the data from run to run, but the standard leaves the distributions'
    // mapping to the library, so another library may draw other features.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> classes(0, 3);
    std::uniform_int_distribution<int> sums(-400, 400);
    std::vector<TrainingPosition> positions(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TrainingPosition& p = positions[static_cast<std::size_t>(i)];
        for (int c = 0; c < kWeightedClasses; ++c) {
            // Integer division turns 0 and 1 into 0, and 2 and 3 into 1, so each class is present
            // half the time.
            p.features[kMoverWeightsAt + c] = classes(random) / 2;
            p.features[kOtherWeightsAt + c] = -(classes(random) / 2);
        }
        p.features[kSquareBonusAt] = 4 * sums(random);
        p.features[kPositionalAt] = sums(random);
        // The target is the exact sigmoid, not a rounded win, draw or loss, so there is no noise
        // to keep a fit from the true weights.
        p.result = sigmoid(k * valueOf(weights, p.features));
        p.game = i;
    }
    return positions;
}

TEST(EvaluationFit, FindsTheScaleAndTheWeightsTheTargetsWereMadeWith) {
    const Weights truth = weightsInForce();
    const double k = 0.004;
    const std::vector<TrainingPosition> positions = synthetic(truth, k, 4000);
    // The true weights are given, so only the scale is unknown; 0.00396 to 0.00404 passes.
    EXPECT_NEAR(fitScale(positions, truth), k, k / 100);

    Weights start = truth;
    // Only two weights are moved; the others start at their true values.
    start[kPositionalAt] = 11;
    start[kMoverWeightsAt + 1] = 400;  // ClassThree
    const Weights fitted = fitWeights(positions, start, {k, 1.0, 200}, [](int, double) {});
    EXPECT_NEAR(fitted[kPositionalAt], truth[kPositionalAt], 0.25);
    // This feature is 0 or 1 while the positional one reaches 400 either way, so the same error in
    // the weight shows far less in the targets, hence the wider tolerance.
    EXPECT_NEAR(fitted[kMoverWeightsAt + 1], truth[kMoverWeightsAt + 1], 15);
    EXPECT_LT(meanError(positions, fitted, k, 1.0, true), meanError(positions, start, k, 1.0, true) / 10)
        << "the held-out games gain too";
}

}  // namespace
}  // namespace morrow::tuner
