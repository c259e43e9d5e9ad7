// Fitting the evaluation's weights to training positions, by least squares
// on the predicted result: a position whose evaluation is v is expected to
// score sigmoid(K x v) for the side to move. K, the scale that turns values
// into expected results, is fitted first with the weights in force; then the
// weights are fitted with K held, so that values keep their scale (the
// search's margins are in the same units). The target of a position is
// lambda x the game's result + (1 - lambda) x sigmoid(K x the search's
// score): lambda 1 fits the results, 0 the deeper scores.
#pragma once

#include <functional>
#include <vector>

#include "tuner/evaluation_features.h"
#include "tuner/training_set.h"

namespace morrow::tuner {

double sigmoid(double x);

// Positions of every tenth game (game % 10 == 0) are held out of the fit
// and only measured, to show whether the fit carries over to unseen games.
bool isHeldOut(const TrainingPosition& position);

// Mean squared error of sigmoid(K x value) against the targets, over the
// training positions or over the held-out ones.
double meanError(const std::vector<TrainingPosition>& positions, const Weights& weights, double k, double lambda,
                 bool heldOut);

// The K in (0, 1] that minimises the error of the weights on the results
// (lambda 1) of the training positions; a search over log K.
double fitScale(const std::vector<TrainingPosition>& positions, const Weights& weights);

struct FitSettings {
    double k = 0;         // the scale, from fitScale
    double lambda = 1.0;  // weight of the result in the target
    int maxPasses = 200;
    // A weight whose feature is non-zero in fewer training positions than
    // this stays as it is: a few positions would set it to whatever fits
    // them (the rare classes of quiet positions, for one).
    int minPositions = 500;
};

// The number of training positions in which each feature is non-zero.
std::array<int, kWeightCount> featureCounts(const std::vector<TrainingPosition>& positions);

// Coordinate descent: each weight (but those held by minPositions) in turn is moved by its step up or down
// while that lowers the training error; a step that helps neither way is
// halved, down to 1 (a sixteenth for the square-bonus and positional
// weights, which multiply large sums). Ends when no step helps any more.
// progress is told after every pass: the pass number and the error.
Weights fitWeights(const std::vector<TrainingPosition>& positions, Weights weights, const FitSettings& settings,
                   const std::function<void(int, double)>& progress);

}  // namespace morrow::tuner
