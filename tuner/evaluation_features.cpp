/*
 * Expresses a position's evaluation as weights times features, so that a fit can change the
 * weights without replaying the position. Weights and features share one index layout, and slot i
 * of one multiplies slot i of the other. The current constants fill the weights, a played-out
 * position fills the features, and the two meet in a scaled dot product. Fitted weights leave as
 * text for the header.
 */
#include "tuner/evaluation_features.h"

#include <cmath>
#include <cstdio>

namespace morrow::tuner {

namespace {

const char* const kClassNames[kWeightedClasses] = {"ThreeCombo",   "Three",      "Four",         "FourPlus",
                                                   "DoubleThree", "FourThree", "WinningFour", "Five"};

}  // namespace

Weights weightsInForce() {
    Weights weights{};
    for (int c = 0; c < kWeightedClasses; ++c) {
        weights[kMoverWeightsAt + c] = kMoverWeight[c];
        weights[kOtherWeightsAt + c] = kOtherWeight[c];
    }
    weights[kSquareBonusAt] = kSquareBonusWeight;
    weights[kPositionalAt] = kPositionalWeight;
    return weights;
}

std::string weightName(int i) {
    // The blocks lie in rising order, so each test needs only its upper bound: index 9 is past the
    // 8 mover slots and gives other[Three].
    if (i < kOtherWeightsAt) return std::string("mover[") + kClassNames[i - kMoverWeightsAt] + "]";
    if (i < kSquareBonusAt) return std::string("other[") + kClassNames[i - kOtherWeightsAt] + "]";
    return i == kSquareBonusAt ? "squareBonus" : "positional";
}

Features featuresOf(const Position& pos, std::int32_t squareBonusSum) {
    const PlyState& state = currentState(pos);
    const int m = moverSide(pos);
    // squareBonusSum counts X as plus, so with O to move both sums change sign; the class counts
    // are already picked by side.
    const double sign = sideToMove(pos) == Color::X ? 1.0 : -1.0;
    Features f{};
    for (int c = 0; c < kWeightedClasses; ++c) {
        f[kMoverWeightsAt + c] = state.classCount[m][kFirstWeightedClass + c];
        f[kOtherWeightsAt + c] = -static_cast<double>(state.classCount[m ^ 1][kFirstWeightedClass + c]);
    }
    // evalSum = kSquareBonusWeight x bonuses + kPositionalWeight x positional weights.
    const std::int32_t positional = (state.evalSum - kSquareBonusWeight * squareBonusSum) / kPositionalWeight;
    f[kSquareBonusAt] = sign * squareBonusSum;
    // If the two weights were 2 and 3, an evalSum of 26 with squareBonusSum 4 would leave 18, so
    // positional 6.
    f[kPositionalAt] = sign * positional;
    return f;
}

double valueOf(const Weights& weights, const Features& features) {
    double sum = 0;
    for (int i = 0; i < kWeightCount; ++i) sum += weights[i] * features[i];
    return kValueScale * sum / kEvaluationDivisor;
}

std::string weightsAsSource(const Weights& weights) {
    // lround takes the nearest integer, halves away from zero: 2.5 is written as 3.
    const auto list = [&](int at) {
        std::string text;
        for (int c = 0; c < kWeightedClasses; ++c)
            text += (c ? ", " : "") + std::to_string(std::lround(weights[at + c]));
        return text;
    };
    std::string text = "inline constexpr std::int16_t kMoverWeight[kWeightedClasses] = {" + list(kMoverWeightsAt) +
                       "};\ninline constexpr std::int16_t kOtherWeight[kWeightedClasses] = {" + list(kOtherWeightsAt) +
                       "};\n";
    text += "inline constexpr int kSquareBonusWeight = " + std::to_string(std::lround(weights[kSquareBonusAt])) + ";\n";
    text += "inline constexpr int kPositionalWeight = " + std::to_string(std::lround(weights[kPositionalAt])) + ";\n";
    return text;
}

}  // namespace morrow::tuner
