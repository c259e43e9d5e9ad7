// The evaluation network: a first layer that sums learned vectors of the
// position's features (network_features.h) into an accumulator per point of
// view, kept up to date move by move, and three small dense layers after it.
// Integer arithmetic throughout:
//
//   accumulator (int16, 1.0 = 127):  B1 + sum over features f of count_f x W1[f]
//   x   = both accumulators, the side to move's first, clamped to 0..127
//   h1  = clamp((B2 + W2 x) >> 6, 0, 127)      W2 int8 at 64 per unit
//   h2  = clamp((B3 + W3 h1) >> 6, 0, 127)
//   out = B4 + W4 h2                            (8128 per unit of the logit)
//   value = out x valuePerLogit / 8128, truncated toward zero
//
// out is the logit of the side to move's expected result, so the value keeps
// the scale of the search's scores. The weights come from a weight file (the
// trainer's format, trainer/integer_net.py); the engine holds one network
// built into the executable and may be given another on its command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "board/network_features.h"
#include "board/types.h"

namespace morrow {

inline constexpr int kAccumulatorWidth = 32;
inline constexpr int kHidden1Width = 16;
inline constexpr int kHidden2Width = 16;

inline constexpr int kActivationOne = 127;    // 1.0 of the accumulator and the activations
inline constexpr int kHiddenWeightShift = 6;  // hidden weights hold 64 per unit
inline constexpr std::int32_t kOutputOne = kActivationOne << kHiddenWeightShift;  // 8128

// The row of no feature: a pair the counts leave out (network_features.h)
// moves the accumulator by this row, which is zero.
inline constexpr int kNoFeature = kNetworkFeatureCount;

// The weights as the engine computes with them. The hidden layers' int8
// weights are held widened to int16 in the file's order ([unit][input]),
// and again by pairs of inputs: row p holds, unit by unit, the weights of
// inputs 2p and 2p + 1, so that one pair of inputs multiplies into every
// unit's 32-bit sum at once and a pair of zero inputs is skipped.
struct NetworkWeights {
    alignas(64) std::int16_t featureWeights[kNetworkFeatureCount + 1][kAccumulatorWidth];
    alignas(64) std::int16_t featureBias[kAccumulatorWidth];
    std::int16_t hidden1Weights[kHidden1Width][2 * kAccumulatorWidth];
    alignas(64) std::int16_t hidden1ByPair[kAccumulatorWidth][2 * kHidden1Width];
    alignas(64) std::int32_t hidden1Bias[kHidden1Width];
    std::int16_t hidden2Weights[kHidden2Width][kHidden1Width];
    alignas(64) std::int16_t hidden2ByPair[kHidden1Width / 2][2 * kHidden2Width];
    alignas(64) std::int32_t hidden2Bias[kHidden2Width];
    std::int16_t outputWeights[kHidden2Width];
    std::int32_t outputBias;
    std::int32_t valuePerLogit;
    std::uint32_t rules;  // bit mask of the rules it serves: 1 exact five, 2 freestyle, 4 renju
    std::uint32_t checksum;
};

// The mask bit of a rule in NetworkWeights::rules.
constexpr std::uint32_t networkRuleBit(Rule rule) { return 1u << static_cast<int>(rule); }

// Reads a weight file's bytes into weights: false, with the reason in error,
// when they are not a file of this network (magic, version, shape, length,
// checksum), and then weights are left as they were.
bool readNetworkWeights(std::span<const std::byte> file, NetworkWeights& weights, std::string& error);

// The weight file of the weights, byte for byte the file they were read from.
std::string networkWeightFile(const NetworkWeights& weights);

// One point of view's accumulator.
struct Accumulator {
    alignas(32) std::int16_t values[kAccumulatorWidth];
};

// The accumulator of a position none of whose features is counted (an empty board).
void resetAccumulator(const NetworkWeights& weights, Accumulator& accumulator);

// The feature of a pair of pattern codes (or cell classes) from the first
// one's point of view; kNoFeature for a pair the counts leave out.
constexpr int codePairFeatureOf(int mine, int theirs) {
    return countsCodePair(mine, theirs) ? codePairFeature(mine, theirs) : kNoFeature;
}
constexpr int classPairFeatureOf(int mine, int theirs) {
    return countsClassPair(mine, theirs) ? classPairFeature(mine, theirs) : kNoFeature;
}

// A move changes the pair of pattern codes of at most the 40 slots it
// refreshes and the 4 of its own square, and the classes of those squares
// (position.h checks the 40).
inline constexpr int kMaxRefreshedSlots = 40;
inline constexpr int kMaxFeatureMoves = 2 * kMaxRefreshedSlots + kDirectionCount + 1;

// The features one move changes, gathered while the position is brought up
// to date and then added to both accumulators in one pass. Each entry is
// the feature taken away and the one added from X's point of view, then the
// same from O's; kNoFeature where a pair was or becomes one the counts
// leave out.
struct FeatureMoves {
    int count = 0;
    std::uint16_t entries[kMaxFeatureMoves][4];

    // A slot changes from one entry to another.
    void slot(const PatternEntry& before, const PatternEntry& after) {
        add(before.code[0], before.code[1], after.code[0], after.code[1], codePairFeatureOf);
    }
    // A square's pair of cell classes goes from one word to another (X's
    // class in the low byte, O's in the high).
    void classPair(std::uint32_t before, std::uint32_t after) {
        add(static_cast<int>(before & 0xFF), static_cast<int>(before >> 8), static_cast<int>(after & 0xFF),
            static_cast<int>(after >> 8), classPairFeatureOf);
    }

private:
    template <typename FeatureOf>
    void add(int bx, int bo, int ax, int ao, FeatureOf featureOf) {
        const int removed = featureOf(bx, bo), added = featureOf(ax, ao);
        // Between two pairs the counts leave out nothing changes (the other
        // point of view's features are these mirrored, left out alike).
        if (removed == added) return;
        std::uint16_t* entry = entries[count++];
        entry[0] = static_cast<std::uint16_t>(removed);
        entry[1] = static_cast<std::uint16_t>(added);
        entry[2] = static_cast<std::uint16_t>(featureOf(bo, bx));
        entry[3] = static_cast<std::uint16_t>(featureOf(ao, ax));
    }
};

// Both accumulators (X's point of view, then O's) follow the moves.
void applyFeatureMoves(const NetworkWeights& weights, Accumulator (&accumulators)[2], const FeatureMoves& moves);

// The network's value for the side whose accumulator is mine against the
// other side's, in evaluation units.
Value networkValue(const NetworkWeights& weights, const Accumulator& mine, const Accumulator& theirs);

// The accumulator of a point of view from feature counts, from scratch.
void accumulatorFromCounts(const NetworkWeights& weights, const NetworkFeatureCounts& counts,
                           Accumulator& accumulator);

// The network built into the executable (src/board/weights/), read once;
// null if the build embedded a file this engine cannot read.
const NetworkWeights* builtInNetwork();

namespace detail {
// The weight file the build embeds, generated from src/board/weights/.
extern const unsigned char kBuiltInNetworkFile[];
extern const std::size_t kBuiltInNetworkFileSize;
}  // namespace detail

// The network a position of the rule evaluates with when its owner chose
// the given one: that network for every rule its weights serve, else none
// (null), and such positions evaluate with the hand-written evaluation.
const NetworkWeights* networkFor(const NetworkWeights* chosen, Rule rule);

}  // namespace morrow
