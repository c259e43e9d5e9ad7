// The evaluation as a linear function of its weights: for a position, the
// amounts each weight of board/evaluation_weights.h is multiplied by, seen
// from the side to move. With the weights in force, the weighted sum times
// kValueScale / 32 is what evaluate() gives (up to its rounding and the
// search's bias, which a position outside a search does not have).
#pragma once

#include <array>
#include <string>

#include "board/evaluation_weights.h"
#include "board/position.h"

namespace morrow::tuner {

// kMoverWeight[0..7], kOtherWeight[0..7], kSquareBonusWeight, kPositionalWeight.
inline constexpr int kMoverWeightsAt = 0;
inline constexpr int kOtherWeightsAt = kWeightedClasses;
inline constexpr int kSquareBonusAt = 2 * kWeightedClasses;
inline constexpr int kPositionalAt = kSquareBonusAt + 1;
inline constexpr int kWeightCount = kPositionalAt + 1;

using Weights = std::array<double, kWeightCount>;
using Features = std::array<double, kWeightCount>;

// The weights the engine uses now.
Weights weightsInForce();

// A readable name per weight ("mover[ClassThree]", "squareBonus", ...).
std::string weightName(int i);

// The features of a position built by playing its stones from an empty
// board (so that evalSum holds every stone's placement value), from the
// side to move's point of view. squareBonusSum: the sum of the squares'
// bonuses of the stones played, X's plus, O's minus.
Features featuresOf(const Position& pos, std::int32_t squareBonusSum);

// The evaluation the weights give, in the engine's values (no rounding).
double valueOf(const Weights& weights, const Features& features);

// The weights as the lines of board/evaluation_weights.h that hold them,
// rounded to integers.
std::string weightsAsSource(const Weights& weights);

}  // namespace morrow::tuner
