// The evaluation network: every square's four line windows, each read through
// a learned table that holds one vector per window shape, summed per square,
// clipped, pooled over the empty squares, and two small dense layers after
// the pool; and, when the weight file has one, a policy head that scores
// every empty square from its own clipped vector.
//
//   u_s = sum over the four directions d of [ A[id_d(s)], A[id'_d(s)] ]
//         (2H int16 values: the shape from X's point of view, then from O's)
//   P   = sum over the empty squares s of clamp(u_s, 0, Q)       (int32)
//   x   = P / (Q W H), its halves exchanged when O is to move
//   h1  = clamp(W1 x + b1, 0, 1),  h2 = clamp(W2 h1 + b2, 0, 1)  (float)
//   value = (w3 . h2 + b3) S, for the side to move
//   policy of an empty square s = wp . clamp(u_s, 0, Q) / Q + bp, u_s in
//         the mover's frame (halves exchanged when O is to move): a logit
//
// A window is the 11 cells of a line centred on the square; the centre is
// not read. Its shape id pairs the indices of its two sides (the five cells
// each way, nearest first) so that mirror images share one id. The position
// keeps u for every square and P for every ply (position.h); a stone changes
// the windows of at most 40 squares, and only those that are empty are
// brought up to date (network_kernels.h). The weights come from a weight
// file; the engine holds one network built into the executable and may be
// given another on its command line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "board/types.h"

namespace morrow {

// --- Window shapes ---

// A side of a window holds n = 0..5 cells before the wall (walls only ever
// follow the board's last cell), each empty, X or O: offset[n] + the cells
// as base-3 digits, nearest first. 364 sides, 0 five walls, 121 five empties.
inline constexpr int kSideCells = 5;
inline constexpr int kSideCount = 364;
inline constexpr int kShapeCount = kSideCount * (kSideCount + 1) / 2;  // 66430

// The side index of the cells of a side as (n, base-3 digits nearest first).
constexpr int sideIndexOf(int cells, int digits) {
    constexpr int kOffset[kSideCells + 1] = {0, 1, 4, 13, 40, 121};
    return kOffset[cells] + digits;
}

// The shape id of a window whose sides have indices l and r.
constexpr std::uint32_t shapeIdOf(std::uint32_t l, std::uint32_t r) {
    const std::uint32_t high = l > r ? l : r, low = l > r ? r : l;
    return high * (high + 1) / 2 + low;
}

// The side indices of the ten-bit codes (two bits per cell, Color values) of
// a window's sides: the left one is window cells 0..4 (cell 4 nearest the
// centre), the right one cells 6..10 (cell 6 nearest). Each entry holds the
// side index in its low half and that of the colour-swapped side (X and O
// exchanged) in its high half.
struct SideTables {
    std::array<std::uint32_t, 1024> left;
    std::array<std::uint32_t, 1024> right;
};

constexpr SideTables makeSideTables() {
    SideTables tables{};
    for (int code = 0; code < 1024; ++code) {
        for (const bool left : {true, false}) {
            int cells = 0, digits = 0, swapped = 0, power = 1;
            for (int j = 0; j < kSideCells; ++j, ++cells, power *= 3) {
                const int cell = (code >> (2 * (left ? kSideCells - 1 - j : j))) & 3;
                if (cell == static_cast<int>(Color::Wall)) break;
                digits += cell * power;
                swapped += (cell == 0 ? 0 : 3 - cell) * power;
            }
            const auto entry = static_cast<std::uint32_t>(sideIndexOf(cells, digits)) |
                               static_cast<std::uint32_t>(sideIndexOf(cells, swapped)) << 16;
            (left ? tables.left : tables.right)[code] = entry;
        }
    }
    return tables;
}

inline constexpr SideTables kSideTables = makeSideTables();

// The four side indices of a window in one word, 16 bits each: its left
// side (cells 0..4) in X's frame, then in the colour-swapped frame, then
// its right side (cells 6..10) in X's frame and in the swapped one.
using WindowSides = std::uint64_t;

// The sides of an 11-cell window (22 bits, cell k at bits 2k).
constexpr WindowSides windowSidesOf(std::uint32_t window) {
    return kSideTables.left[window & 0x3FF] | std::uint64_t{kSideTables.right[(window >> 12) & 0x3FF]} << 32;
}

// What a stone of colour c (X or O) on an empty cell at distance 1..5 from
// the centre, on the left (side 0) or the right (side 1), adds to the
// window's sides: its digit, 1 for X and 2 for O, and the other one in the
// swapped frame. The cell was empty (digit 0) and on the board, so the
// side keeps its count of cells.
constexpr WindowSides sideChangeOf(Color c, int side, int distance) {
    std::uint64_t power = 1;
    for (int k = 1; k < distance; ++k) power *= 3;
    const std::uint64_t digit = c == Color::X ? 1 : 2;
    return (digit * power | ((3 - digit) * power) << 16) << (32 * side);
}

// The shape ids of a window: in X's frame and in the colour-swapped one.
struct ShapeIds {
    std::uint32_t own;
    std::uint32_t swapped;
};

constexpr ShapeIds shapeIdsOf(WindowSides sides) {
    const auto side = [sides](int k) { return static_cast<std::uint32_t>(sides >> (16 * k)) & 0xFFFF; };
    return {shapeIdOf(side(0), side(2)), shapeIdOf(side(1), side(3))};
}

// --- Weights ---

inline constexpr int kMaxHalfWidth = 32;                 // H: 16 or 32
inline constexpr int kMaxChannels = 2 * kMaxHalfWidth;   // F = 2H
inline constexpr int kMaxHiddenWidth = 64;               // K1, K2: 1..64
inline constexpr int kHeadLanes = 8;                     // the head computes in groups of 8 units

struct NetworkKernels;

// The weight file's flag of a policy head after the value head.
inline constexpr std::uint32_t kNetworkPolicyFlag = 1;

// The weights as the engine computes with them. The shape table is read in
// place from the weight file's bytes (the built-in file, or a copy of a file
// read from disk that the weights own); the head is held transposed
// ([input][unit]), its layers padded to kMaxHiddenWidth units by zero
// weights and biases, which give units that stay at zero.
struct NetworkWeights {
    int halfWidth;       // H
    int hidden1Width;    // K1
    int hidden2Width;    // K2
    int quantum;         // Q: 1.0 of the table and the activations
    float valuePerLogit; // S
    std::uint32_t rules;  // bit mask of the rules it serves: 1 exact five, 2 freestyle, 4 renju, 8 caro
    std::uint32_t flags;  // bit 0: a policy head is present
    std::uint32_t checksum;
    const std::int16_t* shapeTable;            // [kShapeCount][H]
    std::shared_ptr<const std::byte[]> owned;  // the bytes shapeTable points into, for a file read from disk
    const NetworkKernels* kernels;             // the vector code for this H and this processor
    std::string source;                        // the file the weights were read from; empty for the built-in file
    alignas(32) float hidden1Weights[kMaxChannels][kMaxHiddenWidth];
    alignas(32) float hidden1Bias[kMaxHiddenWidth];
    alignas(32) float hidden2Weights[kMaxHiddenWidth][kMaxHiddenWidth];
    alignas(32) float hidden2Bias[kMaxHiddenWidth];
    alignas(32) float outputWeights[kMaxHiddenWidth];
    float outputBias;
    // The policy head (flags bit 0) as the file gives it, and as the kernels
    // compute with it: wp in the mover's frame, for X to move [0] and for O
    // to move [1] (the halves exchanged), rounded to int16 after a multiply
    // by policyQuantum, which takes the largest |wp| to 32767. A square's
    // integer policy score is the dot product of its clipped u (0..Q, X's
    // frame) with the mover's row; it fits 32 bits (64 x 799 x 32767).
    float policyWeights[kMaxChannels];
    float policyBias;
    float policyQuantum;
    alignas(32) std::int16_t policyRows[2][kMaxChannels];

    bool hasPolicy() const { return (flags & kNetworkPolicyFlag) != 0; }

    int channels() const { return 2 * halfWidth; }
    const std::int16_t* shapeRow(std::uint32_t id) const { return shapeTable + std::size_t{id} * halfWidth; }
};

// The mask bit of a rule in NetworkWeights::rules.
constexpr std::uint32_t networkRuleBit(Rule rule) { return 1u << static_cast<int>(rule); }

// Where the shape table lies in a weight file: after a 40-byte header. A
// file copied to kWeightFilePlacement bytes past a 64-byte boundary has its
// table on one.
inline constexpr std::size_t kWeightFileHeaderBytes = 40;
inline constexpr std::size_t kWeightFilePlacement = 64 - kWeightFileHeaderBytes;

// Reads a weight file's bytes into weights: false, with the reason in error
// (one line), when they are not a file of this network (magic, version,
// sizes, length, checksum), and then weights are left as they were. The
// weights keep a copy of the file, placed so that its table lies on a
// 64-byte boundary.
bool readNetworkWeights(std::span<const std::byte> file, NetworkWeights& weights, std::string& error);

// The same, reading the table in place: the file's bytes must outlive the
// weights (the built-in file does).
bool readNetworkWeightsInPlace(std::span<const std::byte> file, NetworkWeights& weights, std::string& error);

// The memory a network needs: the weights and the file its table is read from.
std::uint64_t networkMemoryBytes(const NetworkWeights& weights);

// The network built into the executable (src/board/weights/), read once;
// null if the build embedded a file this engine cannot read.
const NetworkWeights* builtInNetwork();

// The weight file the build embeds (cmake/EmbedNetwork.cmake), placed so
// that its table lies on a 64-byte boundary.
std::span<const std::byte> builtInNetworkFile();

// The network a position of the rule evaluates with when its owner chose
// the given one: that network for every rule its weights serve, else none
// (null), and such positions evaluate with the hand-written evaluation.
const NetworkWeights* networkFor(const NetworkWeights* chosen, Rule rule);

// The network's value, in evaluation units, for the side to move of a
// position of squares on-board squares whose pooled sum (X's frame) is pooled.
Value networkValue(const NetworkWeights& weights, const std::int32_t* pooled, bool xToMove, int squares);

// The policy logit of an integer policy score (policyRows): the score over
// Q x policyQuantum, plus bp.
inline float policyLogit(const NetworkWeights& weights, std::int32_t score) {
    return static_cast<float>(score) / (static_cast<float>(weights.quantum) * weights.policyQuantum) +
           weights.policyBias;
}

// --- What a position does with a network ---

// The owner's choice: the network (null for none), whether it gives the
// value (else the hand-written evaluation does, and the network's vectors
// are kept for its policy alone) and whether its policy head scores the
// moves (when the weights have one). The rules the weights do not serve
// use neither.
struct NetworkUse {
    const NetworkWeights* weights = nullptr;
    bool value = false;
    bool policy = false;
};

}  // namespace morrow
