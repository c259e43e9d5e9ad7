/*
 * Turns game counts or pair counts into scores, Elo figures and test decisions. Both kinds take
 * one path: the counts are lined up with a table of points, momentsOf reduces them to count, mean
 * and variance, and estimateFrom or logLikelihoodRatio works from those. Pair scores are held in
 * points per game, so the same Elo conversions serve both. The likelihood of superiority goes its
 * own way, from decisive games alone.
 */
#include "match/match_statistics.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace morrow::match {

namespace {

constexpr double kNormal95 = 1.959963984540054;  // two-sided 95% quantile of the normal distribution

// The count, mean and variance of outcomes (points per game) seen this many
// times each.
struct Moments {
    // The defaults stand for no results: an even score, which is an Elo difference of 0.
    double n = 0;
    double mean = 0.5;
    double variance = 0;
};

template <std::size_t N>
Moments momentsOf(const std::array<double, N>& points, const std::array<double, N>& counts) {
    Moments m;
    double sum = 0;
    for (std::size_t i = 0; i < N; ++i) {
        m.n += counts[i];
        sum += counts[i] * points[i];
    }
    if (m.n == 0) return m;
    m.mean = sum / m.n;
    double squares = 0;
    // A second pass, as the mean must be known first. One win and one draw give a mean of 0.75,
    // squares of 2 * 0.0625 and a variance of 0.0625.
    for (std::size_t i = 0; i < N; ++i) squares += counts[i] * (points[i] - m.mean) * (points[i] - m.mean);
    m.variance = squares / m.n;
    return m;
}

// An outcome not seen yet counts as half a one: a one-sided run (all wins)
// has no variance and would otherwise carry no evidence at all.
template <std::size_t N>
std::array<double, N> withUnseenAsHalf(std::array<double, N> counts) {
    // Five wins alone become 5, 0.5 and 0.5: n is 6, the mean 5.25 / 6 = 0.875, and the variance
    // is above 0, as the division in logLikelihoodRatio needs.
    for (double& count : counts)
        if (count == 0) count = 0.5;
    return counts;
}

// Per game: a win, a draw, a loss of the first engine.
constexpr std::array<double, 3> kGamePoints = {1, 0.5, 0};
std::array<double, 3> gameCounts(const MatchScore& score) {
    return {double(score.wins), double(score.draws), double(score.losses)};
}

// Per pair, in points per game.
constexpr std::array<double, 5> kPairPoints = {0, 0.25, 0.5, 0.75, 1};
std::array<double, 5> pairCounts(const PairCounts& pairs) {
    std::array<double, 5> counts{};
    for (std::size_t k = 0; k < counts.size(); ++k) counts[k] = pairs.counts[k];
    return counts;
}

EloEstimate estimateFrom(const Moments& m) {
    // With no results the margin of 0.5 spans scores 0 to 1, so the interval is infinite both
    // ways. With wins only the variance is 0 and all three figures are +infinity.
    const double margin = m.n == 0 ? 0.5 : kNormal95 * std::sqrt(m.variance / m.n);
    return {eloFromScore(m.mean), eloFromScore(m.mean - margin), eloFromScore(m.mean + margin)};
}

double logLikelihoodRatio(const Moments& m, double elo0, double elo1) {
    const double s0 = scoreFromElo(elo0);
    const double s1 = scoreFromElo(elo1);
    // Positive when the mean lies above the midpoint of s0 and s1.
    return m.n * (s1 - s0) * (2 * m.mean - s0 - s1) / (2 * m.variance);
}

SprtDecision decide(double llr, const SprtSettings& sprt) {
    if (llr >= sprtUpperBound(sprt)) return SprtDecision::AcceptH1;
    if (llr <= sprtLowerBound(sprt)) return SprtDecision::AcceptH0;
    return SprtDecision::Continue;
}

}  // namespace

double scoreFraction(const MatchScore& score) { return momentsOf(kGamePoints, gameCounts(score)).mean; }

double pairScoreFraction(const PairCounts& pairs) { return momentsOf(kPairPoints, pairCounts(pairs)).mean; }

double eloFromScore(double s) {
    // Also catches interval ends pushed below 0 or above 1, where the logarithm has no finite
    // value.
    if (s <= 0) return -std::numeric_limits<double>::infinity();
    if (s >= 1) return std::numeric_limits<double>::infinity();
    return -400 * std::log10(1 / s - 1);
}

double scoreFromElo(double elo) { return 1 / (1 + std::pow(10.0, -elo / 400)); }

EloEstimate estimateElo(const MatchScore& score) { return estimateFrom(momentsOf(kGamePoints, gameCounts(score))); }

EloEstimate estimatePairElo(const PairCounts& pairs) { return estimateFrom(momentsOf(kPairPoints, pairCounts(pairs))); }

double likelihoodOfSuperiority(const MatchScore& score) {
    const int decisive = score.wins + score.losses;
    if (decisive == 0) return 0.5;
    // Half of erfc(-x / sqrt 2) is Phi(x). Ten wins and four losses give x = 6 / sqrt(14), about
    // 1.60, and so about 0.95.
    return 0.5 * std::erfc(-(score.wins - score.losses) / std::sqrt(2.0 * decisive));
}

double sprtLogLikelihoodRatio(const MatchScore& score, double elo0, double elo1) {
    // Without this return the three half counts would pass for 1.5 games.
    if (score.games() == 0) return 0;
    return logLikelihoodRatio(momentsOf(kGamePoints, withUnseenAsHalf(gameCounts(score))), elo0, elo1);
}

double pairSprtLogLikelihoodRatio(const PairCounts& pairs, double elo0, double elo1) {
    if (pairs.pairs() == 0) return 0;
    return logLikelihoodRatio(momentsOf(kPairPoints, withUnseenAsHalf(pairCounts(pairs))), elo0, elo1);
}

// With alpha and beta both 0.05 this is ln(0.05 / 0.95), about -2.94, and the upper bound is about
// +2.94.
double sprtLowerBound(const SprtSettings& sprt) { return std::log(sprt.beta / (1 - sprt.alpha)); }

double sprtUpperBound(const SprtSettings& sprt) { return std::log((1 - sprt.beta) / sprt.alpha); }

SprtDecision sprtDecision(const MatchScore& score, const SprtSettings& sprt) {
    return decide(sprtLogLikelihoodRatio(score, sprt.elo0, sprt.elo1), sprt);
}

SprtDecision pairSprtDecision(const PairCounts& pairs, const SprtSettings& sprt) {
    return decide(pairSprtLogLikelihoodRatio(pairs, sprt.elo0, sprt.elo1), sprt);
}

}  // namespace morrow::match
