/*
 * Rebuilds the feature counts of a position from nothing in one pass over its squares, for
 * whichever colour is asked for.
 */
#include "selfplay/network_features.h"

#include <algorithm>

#include "board/position.h"

namespace morrow {

void countNetworkFeatures(const Position& pos, Color mine, NetworkFeatureCounts& counts) {
    // The loops only add, so the array is cleared first and a caller may pass it uninitialised.
    std::fill(std::begin(counts), std::end(counts), std::uint16_t{0});
    const int m = sideIndex(mine);
    const int t = m ^ 1;
    for (std::uint32_t x = 0; x < pos.width; ++x)
        for (std::uint32_t y = 0; y < pos.height; ++y) {
            const Square sq = makeSquare(static_cast<int>(x), static_cast<int>(y));
            // Slots of one square that hold the same code pair add to the same feature, since the
            // direction is not part of it.
            for (const PatternEntry& slot : pos.patternSlots[sq])
                if (countsCodePair(slot.code[m], slot.code[t])) ++counts[codePairFeature(slot.code[m], slot.code[t])];
            const int classMine = cellClassOf(pos, sq, mine);
            const int classTheirs = cellClassOf(pos, sq, oppositeColor(mine));
            if (countsClassPair(classMine, classTheirs)) ++counts[classPairFeature(classMine, classTheirs)];
        }
}

}  // namespace morrow
