// The match figures against values worked out by hand from the formulas:
// the Elo of a score, its interval from the per-game and from the per-pair
// variance, the likelihood of superiority and the SPRT's log-likelihood
// ratio over games and over pairs.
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

struct PairCase {
    PairCounts pairs;  // pairs scored 0, 1/2, 1, 3/2 and 2 by the first engine
    double score, elo, low, high;
    double llr;  // against elo0 0, elo1 10
};

// Mean and variance of the pair score per game (0, 1/4, 1/2, 3/4, 1), the
// interval 1.96 standard errors of the mean wide, and the ratio
// N (s1 - s0) (2 s - s0 - s1) / (2 var) over N pairs.
TEST(PairStatistics, EloIntervalAndLogLikelihoodRatioFromThePairScores) {
    const PairCase cases[] = {
        {{{2, 5, 20, 9, 4}}, 0.55, 34.860, -16.624, 87.929, 0.43313},
        {{{1, 8, 30, 8, 1}}, 0.5, 0, -34.867, 34.867, -0.15897},
        {{{5, 12, 40, 10, 3}}, 0.478571, -14.899, -50.822, 20.707, -0.60361},
        // No pair of 0: it counts as half a pair in the ratio only.
        {{{0, 3, 10, 6, 1}}, 0.5625, 43.658, -14.935, 104.857, 0.28293},
        {{{4, 10, 60, 30, 16}}, 0.591667, 64.425, 34.897, 94.905, 2.69588},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pairs.counts[0] << " " << c.pairs.counts[1] << " " << c.pairs.counts[2]
                                        << " " << c.pairs.counts[3] << " " << c.pairs.counts[4]);
        EXPECT_NEAR(pairScoreFraction(c.pairs), c.score, 0.000001);
        const EloEstimate estimate = estimatePairElo(c.pairs);
        EXPECT_NEAR(estimate.elo, c.elo, 0.001);
        EXPECT_NEAR(estimate.low, c.low, 0.001);
        EXPECT_NEAR(estimate.high, c.high, 0.001);
        EXPECT_NEAR(pairSprtLogLikelihoodRatio(c.pairs, 0, 10), c.llr, 0.00001);
    }
    // The midpoint of the hypotheses carries no evidence either way.
    EXPECT_NEAR(pairSprtLogLikelihoodRatio({{1, 8, 30, 8, 1}}, -5, 5), 0, 1e-12);
}

// Colours that decide every game: 20 pairs each won once with each colour.
// Per game that is 20 wins and 20 losses, an interval of +-111 Elo; the
// pairs show no spread at all. The ratio still moves, through the half
// pairs of the scores not seen.
TEST(PairStatistics, PairsSeeWhatTheColoursShare) {
    EXPECT_NEAR(estimateElo({20, 20, 0}).high, 111.329, 0.001);
    const EloEstimate pairs = estimatePairElo({{0, 0, 20, 0, 0}});
    EXPECT_DOUBLE_EQ(pairs.low, 0);
    EXPECT_DOUBLE_EQ(pairs.high, 0);
    EXPECT_NEAR(pairSprtLogLikelihoodRatio({{0, 0, 20, 0, 0}}, 0, 10), -0.16029, 0.00001);
    EXPECT_DOUBLE_EQ(pairSprtLogLikelihoodRatio({}, 0, 10), 0);
    EXPECT_DOUBLE_EQ(pairScoreFraction({}), 0.5);
    const EloEstimate allWon = estimatePairElo({{0, 0, 0, 0, 6}});
    EXPECT_TRUE(std::isinf(allWon.elo) && allWon.elo > 0);
}

TEST(PairStatistics, SprtDecidesOnThePairs) {
    const SprtSettings sprt{0, 10, 0.05, 0.05};  // bounds -2.944 and +2.944
    EXPECT_EQ(pairSprtDecision({{4, 10, 60, 30, 16}}, sprt), SprtDecision::Continue);  // LLR 2.696
    EXPECT_EQ(pairSprtDecision({{8, 20, 120, 60, 32}}, sprt), SprtDecision::AcceptH1);  // LLR 5.392
    EXPECT_EQ(pairSprtDecision({{16, 30, 60, 10, 4}}, sprt), SprtDecision::AcceptH0);  // LLR -3.155
}

}  // namespace
}  // namespace morrow::match
