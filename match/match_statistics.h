// The figures a match reports, from the first engine's wins, losses and
// draws, and from its scores in the pairs of games played from one opening
// (one game with each colour): the Elo difference with its 95% interval,
// the likelihood of superiority and the sequential probability ratio test.
// Pure functions.
#pragma once

#include <array>

namespace morrow::match {

struct MatchScore {
    int wins = 0;    // games the first engine won
    int losses = 0;  // games it lost
    int draws = 0;

    int games() const { return wins + losses + draws; }
};

// The first engine's points per game, draws counting one half; 0.5 for no game.
double scoreFraction(const MatchScore& score);

// The Elo difference that gives the expected score s in the logistic model:
// -400 log10(1/s - 1); infinite at 0 and 1.
double eloFromScore(double s);

// The expected score of an Elo difference: 1 / (1 + 10^(-elo/400)).
double scoreFromElo(double elo);

// The Elo difference and its 95% interval. The interval is the score's
// normal interval, the score plus or minus 1.96 standard errors taken from
// the per-game (trinomial) variance of the results, turned into Elo.
struct EloEstimate {
    double elo = 0;
    double low = 0;
    double high = 0;
};
EloEstimate estimateElo(const MatchScore& score);

// The first engine's points in the two games of a pair, 0, 1/2, 1, 3/2 or
// 2, counted by pairs: counts[k] pairs scored k / 2 points (the pentanomial
// frequencies). The two games of an opening share what the opening gives
// one colour, so a pair's score varies less than two games apart would:
// the pair figures take that in.
struct PairCounts {
    std::array<int, 5> counts{};

    int pairs() const { return counts[0] + counts[1] + counts[2] + counts[3] + counts[4]; }
};

// The first engine's points per game over the pairs; 0.5 for no pair.
double pairScoreFraction(const PairCounts& pairs);

// The Elo difference and its 95% interval from the pairs: the score plus or
// minus 1.96 standard errors of the mean pair score (per game, so 0, 1/4,
// 1/2, 3/4 or 1), taken from the pairs' own variance.
EloEstimate estimatePairElo(const PairCounts& pairs);

// The likelihood that the first engine is the stronger one: the normal
// approximation over the decisive games, Phi((W - L) / sqrt(W + L)); 0.5
// with no decisive game.
double likelihoodOfSuperiority(const MatchScore& score);

// Sequential probability ratio test of elo1 (H1) against elo0 (H0) with
// error rates alpha (accepting H1 when H0 holds) and beta.
struct SprtSettings {
    double elo0 = 0;
    double elo1 = 5;
    double alpha = 0.05;
    double beta = 0.05;
};

enum class SprtDecision { Continue, AcceptH0, AcceptH1 };

// The log-likelihood ratio of H1 against H0 after these games, in the
// logistic Elo model with the normal approximation of the trinomial
// results: N (s1 - s0) (2 s - s0 - s1) / (2 var), where s is the observed
// score, var its per-game variance and s0, s1 the scores of elo0 and elo1.
// An outcome (win, loss, draw) not seen yet counts as half a game, so that a
// run of one outcome only still moves the ratio; 0 before any game.
double sprtLogLikelihoodRatio(const MatchScore& score, double elo0, double elo1);

// The same ratio from the pairs (the pentanomial approximation of chess
// testing): N (s1 - s0) (2 s - s0 - s1) / (2 var) with N the pairs, s their
// mean score per game and var the variance of a pair's score per game (0,
// 1/4, 1/2, 3/4 or 1). A pair score not seen yet counts as half a pair.
double pairSprtLogLikelihoodRatio(const PairCounts& pairs, double elo0, double elo1);

// The decision bounds: ln(beta / (1 - alpha)) below, ln((1 - beta) / alpha) above.
double sprtLowerBound(const SprtSettings& sprt);
double sprtUpperBound(const SprtSettings& sprt);

SprtDecision sprtDecision(const MatchScore& score, const SprtSettings& sprt);
SprtDecision pairSprtDecision(const PairCounts& pairs, const SprtSettings& sprt);

}  // namespace morrow::match
