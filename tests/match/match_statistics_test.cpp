// The match figures against values worked out by hand from the formulas:
// the Elo of a score, its interval from the per-game variance, the
// likelihood of superiority and the SPRT's log-likelihood ratio.
#include <gtest/gtest.h>

#include <cmath>

#include "match/match_statistics.h"

namespace morrow::match {
namespace {

TEST(EloFromScore, LogisticCurveWithKnownPoints) {
    EXPECT_DOUBLE_EQ(eloFromScore(0.5), 0);
    EXPECT_NEAR(eloFromScore(0.75), 190.85, 0.01);  // 3:1 odds is 400 log10(3)
    EXPECT_NEAR(eloFromScore(0.25), -190.85, 0.01);
    EXPECT_TRUE(std::isinf(eloFromScore(1)) && eloFromScore(1) > 0);
    EXPECT_TRUE(std::isinf(eloFromScore(0)) && eloFromScore(0) < 0);
    for (double elo : {-300.0, -35.0, 0.0, 12.5, 250.0}) EXPECT_NEAR(eloFromScore(scoreFromElo(elo)), elo, 1e-9);
}

struct ScoreCase {
    MatchScore score;
    double elo, low, high, los;
};

TEST(EstimateElo, IntervalFromPerGameVarianceAndLikelihoodOfSuperiority) {
    const ScoreCase cases[] = {
        {{60, 40, 0}, 70.437, 2.767, 143.909, 0.97725},     // LOS is Phi(2)
        {{150, 100, 150}, 43.658, 16.864, 70.979, 0.99922},  // draws narrow the interval
        {{10, 10, 20}, 0, -77.389, 77.389, 0.5},
        {{30, 50, 20}, -70.437, -135.301, -10.125, 0.01267},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.score.wins << "-" << c.score.losses << "=" << c.score.draws);
        const EloEstimate estimate = estimateElo(c.score);
        EXPECT_NEAR(estimate.elo, c.elo, 0.001);
        EXPECT_NEAR(estimate.low, c.low, 0.001);
        EXPECT_NEAR(estimate.high, c.high, 0.001);
        EXPECT_NEAR(likelihoodOfSuperiority(c.score), c.los, 0.00001);
    }
}

TEST(EstimateElo, NoGamesOrOnlyDrawsGiveNoAdvantage) {
    EXPECT_DOUBLE_EQ(scoreFraction({}), 0.5);
    EXPECT_DOUBLE_EQ(likelihoodOfSuperiority({}), 0.5);
    EXPECT_DOUBLE_EQ(likelihoodOfSuperiority({0, 0, 7}), 0.5);
    const EloEstimate none = estimateElo({});
    EXPECT_DOUBLE_EQ(none.elo, 0);
    EXPECT_TRUE(std::isinf(none.low) && std::isinf(none.high));
    const EloEstimate allWon = estimateElo({5, 0, 0});
    EXPECT_TRUE(std::isinf(allWon.elo) && allWon.elo > 0);
}

TEST(Sprt, LogLikelihoodRatioAndBounds) {
    EXPECT_NEAR(sprtLogLikelihoodRatio({60, 40, 0}, 0, 10), 0.55879, 0.00001);  // draws counted as half a game
    EXPECT_NEAR(sprtLogLikelihoodRatio({150, 100, 150}, 0, 10), 2.08923, 0.00001);
    EXPECT_NEAR(sprtLogLikelihoodRatio({30, 50, 20}, 0, 10), -0.81169, 0.00001);
    // The midpoint of the hypotheses carries no evidence either way.
    EXPECT_DOUBLE_EQ(sprtLogLikelihoodRatio({10, 10, 20}, -5, 5), 0);
    EXPECT_DOUBLE_EQ(sprtLogLikelihoodRatio({0, 0, 9}, -5, 5), 0);
    EXPECT_DOUBLE_EQ(sprtLogLikelihoodRatio({}, 0, 10), 0);
    // A run of wins only has no variance of its own; the half-game counts
    // of the outcomes not seen still let it speak.
    EXPECT_NEAR(sprtLogLikelihoodRatio({10, 0, 0}, 0, 10), 1.28812, 0.00001);

    const SprtSettings sprt{0, 10, 0.05, 0.05};
    EXPECT_NEAR(sprtLowerBound(sprt), std::log(0.05 / 0.95), 1e-12);
    EXPECT_NEAR(sprtUpperBound(sprt), std::log(0.95 / 0.05), 1e-12);
    EXPECT_NEAR(sprtUpperBound({0, 10, 0.01, 0.1}), std::log(0.9 / 0.01), 1e-12);
}

TEST(Sprt, DecidesForTheHypothesisTheGamesFollow) {
    const SprtSettings sprt{0, 10, 0.05, 0.05};
    EXPECT_EQ(sprtDecision({60, 40, 0}, sprt), SprtDecision::Continue);
    EXPECT_EQ(sprtDecision({150, 100, 150}, sprt), SprtDecision::Continue);
    EXPECT_EQ(sprtDecision({1600, 1000, 1400}, sprt), SprtDecision::AcceptH1);  // about +52 Elo
    EXPECT_EQ(sprtDecision({1000, 1100, 1900}, sprt), SprtDecision::AcceptH0);  // about -9 Elo
    EXPECT_EQ(sprtDecision({30, 0, 0}, sprt), SprtDecision::AcceptH1);  // an opponent that loses every game
}

}  // namespace
}  // namespace morrow::match
