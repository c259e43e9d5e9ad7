/*
 * Measures how well weights predict results and improves them by coordinate descent. Each
 * position's value goes through the sigmoid and is compared with its target, and errorOf is the
 * one measure shared by meanError, fitScale and fitWeights. isHeldOut splits the positions by
 * game, and the fitting functions use just the training part. fitScale has to run before
 * fitWeights, which reads the scale from its settings and keeps it fixed.
 */
#include "tuner/evaluation_fit.h"

#include <algorithm>
#include <cmath>

namespace morrow::tuner {

namespace {

// The training positions' features, values and targets in flat arrays, so
// that a change of one weight updates the values in one sweep.
struct FitState {
    // Index i means the same position in all three vectors. The pointers refer to the caller's
    // positions, which must not move while the fit runs.
    std::vector<const Features*> features;
    std::vector<double> values;
    std::vector<double> targets;
};

// Without a search score the result is the whole target, whatever lambda is. With result 1, score
// 0 and lambda 0.75 the target is 0.75 + 0.25 x 0.5 = 0.875.
double targetOf(const TrainingPosition& position, double k, double lambda) {
    if (!position.score || lambda >= 1) return position.result;
    return lambda * position.result + (1 - lambda) * sigmoid(k * *position.score);
}

// An empty set gives 0 instead of dividing by zero, so an error of 0 can also mean that there was
// nothing to measure.
double errorOf(const std::vector<double>& values, const std::vector<double>& targets, double k) {
    double sum = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double d = targets[i] - sigmoid(k * values[i]);
        sum += d * d;
    }
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

double smallestStep(int weight) { return weight == kSquareBonusAt || weight == kPositionalAt ? 1.0 / 16 : 1.0; }

}  // namespace

double sigmoid(double x) { return 1 / (1 + std::exp(-x)); }

bool isHeldOut(const TrainingPosition& position) { return position.game % 10 == 0; }

double meanError(const std::vector<TrainingPosition>& positions, const Weights& weights, double k, double lambda,
                 bool heldOut) {
    std::vector<double> values, targets;
    for (const TrainingPosition& p : positions) {
        if (isHeldOut(p) != heldOut) continue;
        values.push_back(valueOf(weights, p.features));
        targets.push_back(targetOf(p, k, lambda));
    }
    return errorOf(values, targets, k);
}

// Lambda is passed as 1 so that the targets are the results alone. With a smaller lambda the
// targets would themselves move with K.
double fitScale(const std::vector<TrainingPosition>& positions, const Weights& weights) {
    // The error is smooth and has one minimum in log K: golden-section search.
    const auto error = [&](double logK) { return meanError(positions, weights, std::exp(logK), 1.0, false); };
    double low = std::log(1e-6), high = 0;
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    // The ratio r = 0.618 satisfies r x r = 1 - r, so after a cut one inner point already sits
    // where the shorter interval needs it. On 0 to 1 the points are 0.382 and 0.618; keeping 0 to
    // 0.618 makes 0.382 the new upper point. Each round thus costs one pass over the positions,
    // and 60 rounds shrink the interval by a factor of about 3e-13.
    double a = high - ratio * (high - low), b = low + ratio * (high - low);
    double ea = error(a), eb = error(b);
    for (int i = 0; i < 60; ++i) {
        if (ea < eb) {
            // The order matters: b has to reach high before a overwrites it, and the new a is
            // computed from the new high.
            high = b;
            b = a;
            eb = ea;
            a = high - ratio * (high - low);
            ea = error(a);
        } else {
            low = a;
            a = b;
            ea = eb;
            b = low + ratio * (high - low);
            eb = error(b);
        }
    }
    return std::exp((low + high) / 2);
}

std::array<int, kWeightCount> featureCounts(const std::vector<TrainingPosition>& positions) {
    std::array<int, kWeightCount> counts{};
    for (const TrainingPosition& p : positions)
        if (!isHeldOut(p))
            for (int j = 0; j < kWeightCount; ++j) counts[j] += p.features[j] != 0;
    return counts;
}

// The weights come in by value, so the caller's copy stays as it was. progress must hold a
// callable, as it is called without a check.
Weights fitWeights(const std::vector<TrainingPosition>& positions, Weights weights, const FitSettings& settings,
                   const std::function<void(int, double)>& progress) {
    FitState state;
    for (const TrainingPosition& p : positions) {
        if (isHeldOut(p)) continue;
        state.features.push_back(&p.features);
        state.values.push_back(valueOf(weights, p.features));
        state.targets.push_back(targetOf(p, settings.k, settings.lambda));
    }
    Weights steps{};
    // The first step is about an eighth of the weight: 100 gives 12.5, rounded to 13, while 3
    // rounds to 0 and is raised to the smallest step.
    for (int j = 0; j < kWeightCount; ++j) steps[j] = std::max(smallestStep(j), std::round(std::abs(weights[j]) / 8));

    const std::array<int, kWeightCount> counts = featureCounts(positions);
    double error = errorOf(state.values, state.targets, settings.k);
    std::vector<double> tried(state.values.size());
    for (int pass = 1; pass <= settings.maxPasses; ++pass) {
        bool moved = false;
        bool canShrink = false;
        for (int j = 0; j < kWeightCount; ++j) {
            if (counts[j] < settings.minPositions) continue;
            bool better = false;
            for (const double direction : {1.0, -1.0}) {
                const double change = direction * steps[j];
                // The value is linear in the weights, so changing one weight shifts each value by
                // this amount times its feature. That saves a full dot product per position.
                const double valueChange = kValueScale * change / kEvaluationDivisor;
                for (std::size_t i = 0; i < tried.size(); ++i)
                    tried[i] = state.values[i] + valueChange * (*state.features[i])[j];
                const double e = errorOf(tried, state.targets, settings.k);
                // An equal error is no gain, so a weight cannot wander back and forth between
                // equally good values.
                if (e < error) {
                    error = e;
                    weights[j] += change;
                    // After the swap the accepted values are the current ones, and the old array
                    // is scratch space that the next trial overwrites completely.
                    state.values.swap(tried);
                    better = true;
                    break;
                }
            }
            if (better) {
                moved = true;
            } else if (steps[j] > smallestStep(j)) {
                // Rounding down keeps the class weights' steps whole, as in 13, 6, 3, 1. The two
                // single weights halve exactly, as in 1, 0.5, 0.25, down to 0.0625.
                steps[j] = std::max(smallestStep(j), smallestStep(j) == 1 ? std::floor(steps[j] / 2) : steps[j] / 2);
                canShrink = true;
            }
        }
        progress(pass, error);
        // A pass that moved nothing but shortened a step must be followed by another, since the
        // shorter step may still help.
        if (!moved && !canShrink) break;
    }
    return weights;
}

}  // namespace morrow::tuner
