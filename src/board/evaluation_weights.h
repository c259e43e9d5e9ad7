// The weights of the static evaluation, which the tuner (tuner/) fits to
// game results. The evaluation of the side to move is
//
//   kValueScale x (sum over classes c of kMoverWeight[c] x own squares of class c
//                  - kOtherWeight[c] x the other side's squares of class c
//                  + evalSum seen from the mover - bias) / 32
//
// where evalSum adds, for every stone placed since the search's root (plus
// for X, minus for O), kSquareBonusWeight x the square's bonus (more lines
// of five through the squares around it) + kPositionalWeight x the stone's
// positional weight (its four line windows, positional_weight.h).
#pragma once

#include <cstdint>

#include "board/cell_class.h"

namespace morrow {

// Classes ClassThreeCombo .. ClassFive carry weights.
inline constexpr int kFirstWeightedClass = ClassThreeCombo;
inline constexpr int kWeightedClasses = 8;
inline constexpr std::int16_t kMoverWeight[kWeightedClasses] = {1050, 714, 840, 1176, 1386, 1512, 1612, 2419};
inline constexpr std::int16_t kOtherWeight[kWeightedClasses] = {250, 170, 200, 280, 330, 360, 384, 576};

inline constexpr int kSquareBonusWeight = 1;
inline constexpr int kPositionalWeight = 7;

inline constexpr int kValueScale = 4;

}  // namespace morrow
