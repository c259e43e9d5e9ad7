// The inputs of the earlier evaluation network (317 feature counts), which
// the sample export still writes: what the position's incremental
// pattern state says about every square, counted by kind. A feature is
//
//   - for a square and a direction, the pair of pattern codes (the mover's
//     code, the other side's code) of that square's slot in that line, and
//   - for a square, the pair of cell classes (the mover's, the other's),
//
// counted over the board. Both kinds are read from a point of view: "mine"
// is the colour the network evaluates for. An Overline code counts as
// Nothing, and the stone of a five as any other stone: a move leaves a slot
// alone whose code only moves between the two (update masks), and the
// stones of a five made elsewhere in their line, so that only this reading
// is the same however the stones came to the board (and a game ends at a
// five anyway). Pairs in which neither side has more than Nothing
// (every occupied square outside a five, and empty squares far from any
// shape) are not counted, so that the count of a position is bounded by the
// squares near its stones and a move changes only the counts of the squares
// in the four lines through it.
#pragma once

#include <cstdint>

#include "board/cell_class.h"
#include "board/pattern_table.h"
#include "board/types.h"

namespace morrow {

inline constexpr int kCodePairFeatures = kPatternCodeCount * kPatternCodeCount;  // 196
inline constexpr int kClassPairFeatures = kCellClassCount * kCellClassCount;     // 121
inline constexpr int kNetworkFeatureCount = kCodePairFeatures + kClassPairFeatures;  // 317

// A pattern code as the features read it.
constexpr int featureCode(int code) { return code == Overline ? Nothing : code == ExistingFive ? Occupied : code; }

constexpr int codePairFeature(int mine, int theirs) {
    return featureCode(mine) * kPatternCodeCount + featureCode(theirs);
}
constexpr int classPairFeature(int mine, int theirs) {
    return kCodePairFeatures + mine * kCellClassCount + theirs;
}

constexpr bool countsCodePair(int mine, int theirs) {
    return featureCode(mine) > Nothing || featureCode(theirs) > Nothing;
}
constexpr bool countsClassPair(int mine, int theirs) { return mine != ClassNone || theirs != ClassNone; }

// The same feature seen from the other colour: the pair's two halves exchanged.
constexpr int mirroredFeature(int feature) {
    if (feature < kCodePairFeatures)
        return codePairFeature(feature % kPatternCodeCount, feature / kPatternCodeCount);
    const int pair = feature - kCodePairFeatures;
    return classPairFeature(pair % kCellClassCount, pair / kCellClassCount);
}

using NetworkFeatureCounts = std::uint16_t[kNetworkFeatureCount];

struct Position;

// Counts every feature of the position from mine's point of view (X or O),
// from scratch: the reference the incremental accumulator is tested against
// and what the training data is made of.
void countNetworkFeatures(const Position& pos, Color mine, NetworkFeatureCounts& counts);

}  // namespace morrow
