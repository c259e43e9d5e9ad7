#include "match/match_statistics.h"

#include <cmath>
#include <limits>

namespace morrow::match {

namespace {

constexpr double kNormal95 = 1.959963984540054;  // two-sided 95% quantile of the normal distribution

// Variance of one game's points (1, 1/2 or 0) around the observed score.
double perGameVariance(const MatchScore& score) {
    const double n = score.games();
    if (n == 0) return 0;
    const double s = scoreFraction(score);
    return (score.wins * (1 - s) * (1 - s) + score.draws * (0.5 - s) * (0.5 - s) + score.losses * s * s) / n;
}

}  // namespace

double scoreFraction(const MatchScore& score) {
    const int n = score.games();
    return n == 0 ? 0.5 : (score.wins + 0.5 * score.draws) / n;
}

double eloFromScore(double s) {
    if (s <= 0) return -std::numeric_limits<double>::infinity();
    if (s >= 1) return std::numeric_limits<double>::infinity();
    return -400 * std::log10(1 / s - 1);
}

double scoreFromElo(double elo) { return 1 / (1 + std::pow(10.0, -elo / 400)); }

EloEstimate estimateElo(const MatchScore& score) {
    const double s = scoreFraction(score);
    const int n = score.games();
    const double margin = n == 0 ? 0.5 : kNormal95 * std::sqrt(perGameVariance(score) / n);
    return {eloFromScore(s), eloFromScore(s - margin), eloFromScore(s + margin)};
}

double likelihoodOfSuperiority(const MatchScore& score) {
    const int decisive = score.wins + score.losses;
    if (decisive == 0) return 0.5;
    return 0.5 * std::erfc(-(score.wins - score.losses) / std::sqrt(2.0 * decisive));
}

double sprtLogLikelihoodRatio(const MatchScore& score, double elo0, double elo1) {
    if (score.games() == 0) return 0;
    // An outcome not seen yet counts as half a game: a one-sided run (all
    // wins) has no variance and would otherwise carry no evidence at all.
    const double wins = score.wins > 0 ? score.wins : 0.5;
    const double losses = score.losses > 0 ? score.losses : 0.5;
    const double draws = score.draws > 0 ? score.draws : 0.5;
    const double n = wins + losses + draws;
    const double s = (wins + 0.5 * draws) / n;
    const double variance = (wins * (1 - s) * (1 - s) + draws * (0.5 - s) * (0.5 - s) + losses * s * s) / n;
    const double s0 = scoreFromElo(elo0);
    const double s1 = scoreFromElo(elo1);
    return n * (s1 - s0) * (2 * s - s0 - s1) / (2 * variance);
}

double sprtLowerBound(const SprtSettings& sprt) { return std::log(sprt.beta / (1 - sprt.alpha)); }

double sprtUpperBound(const SprtSettings& sprt) { return std::log((1 - sprt.beta) / sprt.alpha); }

SprtDecision sprtDecision(const MatchScore& score, const SprtSettings& sprt) {
    const double llr = sprtLogLikelihoodRatio(score, sprt.elo0, sprt.elo1);
    if (llr >= sprtUpperBound(sprt)) return SprtDecision::AcceptH1;
    if (llr <= sprtLowerBound(sprt)) return SprtDecision::AcceptH0;
    return SprtDecision::Continue;
}

}  // namespace morrow::match
