// The weights of the static evaluation, which the tuner (tuner/) fits to
// game results. The evaluation of the side to move is
//
//   kValueScale x (sum over classes c of kMoverWeight[c] x own squares of class c
//                  - kOtherWeight[c] x the other side's squares of class c
//                  + evalSum seen from the mover - bias) / kEvaluationDivisor
//
// where evalSum adds, for every stone placed since the search's root (plus
// for X, minus for O), kSquareBonusWeight x the square's bonus (more lines
// of five through the squares around it) + kPositionalWeight x the stone's
// positional weight (its four line windows, positional_weight.h).
#pragma once

#include <cstdint>

#include "board/cell_class.h"

namespace morrow {

// Classes ClassThreeCombo .. ClassFive carry weights. The class weights and
// kPositionalWeight were fitted by morrow-tune to 1200 self-play games at
// 20000 nodes a move (STRENGTH.md); the weights of the classes that quiet
// positions seldom hold (four-three and better) rest on few positions.
inline constexpr int kFirstWeightedClass = ClassThreeCombo;
inline constexpr int kWeightedClasses = 8;
inline constexpr std::int16_t kMoverWeight[kWeightedClasses] = {1710, 1308, 1052, 2580, 13593, 1684, 1612, 2419};
inline constexpr std::int16_t kOtherWeight[kWeightedClasses] = {1417, 214, 726, 3126, -556, 9315, 384, 576};

inline constexpr int kSquareBonusWeight = 1;
inline constexpr int kPositionalWeight = 5;

inline constexpr int kValueScale = 4;
inline constexpr int kEvaluationDivisor = 32;

}  // namespace morrow
