// The network's vector code: the per-square vectors and the pooled sum
// brought up to date for a stone, the head, and the policy's scores. Two builds of the same code,
// one for SSE2 (every x86-64 processor) and one for AVX2, chosen once per
// weights when they are read (platform/processor.h); both give the same
// integer sums and the same head values to the bit (their floats are summed
// unit by unit in one order, without fused multiply-adds).
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "board/network.h"

namespace morrow {

// A stone changes one window of at most ten squares in each of its four lines.
inline constexpr int kMaxShapeChanges = 40;

// An empty square whose window in one direction a stone changes: the
// window's shape ids before and after the stone, in X's frame and in the
// colour-swapped one.
struct ShapeChange {
    std::uint32_t before;
    std::uint32_t beforeSwapped;
    std::uint32_t after;
    std::uint32_t afterSwapped;
    std::uint32_t square;
};

// The change of a square's window from the sides was to the sides now: the
// four shape ids at once in SSE2 (shapeIdsOf twice over). Each id is
// max (max + 1) / 2 + min of its two sides, which one multiply-add of 16-bit
// lanes gives doubled: max * (max + 1) + min * 2.
inline ShapeChange shapeChangeOf(WindowSides was, WindowSides now, std::uint32_t square) {
    // Lanes: was's left and right sides (X's frame, then swapped), then now's.
    const __m128i sides = _mm_set_epi64x(static_cast<long long>(now), static_cast<long long>(was));
    const __m128i mirrored = _mm_shuffle_epi32(sides, _MM_SHUFFLE(2, 3, 0, 1));
    // The larger and the smaller side of each window and frame, packed.
    const __m128i high = _mm_shuffle_epi32(_mm_max_epi16(sides, mirrored), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i low = _mm_shuffle_epi32(_mm_min_epi16(sides, mirrored), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i pairs = _mm_unpacklo_epi16(high, low);
    const __m128i factors = _mm_unpacklo_epi16(_mm_add_epi16(high, _mm_set1_epi16(1)), _mm_set1_epi16(2));
    const __m128i ids = _mm_srli_epi32(_mm_madd_epi16(pairs, factors), 1);
    ShapeChange change;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&change), ids);
    change.square = square;
    return change;
}

// The shape ids of a square's four windows, in X's frame and in the
// colour-swapped one: its u is the sum of their rows.
struct SquareShapes {
    std::uint32_t own[kDirectionCount];
    std::uint32_t swapped[kDirectionCount];
};

// A square's vector u (the first 2H values used).
struct alignas(64) SquareVector {
    std::int16_t values[kMaxChannels];
};

struct NetworkKernels {
    // A stone placed on square placed: every change moves its square's u by
    // the rows' differences, and pooledAfter is pooledBefore plus the
    // changes of those squares' activations, less the activation of placed.
    void (*place)(const NetworkWeights& weights, SquareVector* vectors, const ShapeChange* changes, int count,
                  int placed, const std::int32_t* pooledBefore, std::int32_t* pooledAfter);
    // The same stone taken back: every change's u moves back.
    void (*takeBack)(const NetworkWeights& weights, SquareVector* vectors, const ShapeChange* changes, int count);
    // The head's logit z for the pooled sum (X's frame) times scale, halves
    // exchanged when O is to move.
    float (*logit)(const NetworkWeights& weights, const std::int32_t* pooled, bool xToMove, float scale);
    // The integer policy score of the square of each of count items, written
    // into its score: the square's u clipped to 0..Q and dotted with the
    // mover's policy row (NetworkWeights::policyRows). The weights have a
    // policy head.
    void (*policy)(const NetworkWeights& weights, const SquareVector* vectors, bool xToMove, ScoredMove* items,
                   int count);
    // The same, each square's u summed afresh from the shape ids of its
    // windows (shapes[k] for items[k]).
    void (*policyOfShapes)(const NetworkWeights& weights, const SquareShapes* shapes, bool xToMove, ScoredMove* items,
                           int count);
};

// The kernels of a half width (16 or 32) in SSE2 and in AVX2; null for
// another width. The AVX2 ones may only run where the processor has AVX2.
const NetworkKernels* sse2NetworkKernels(int halfWidth);
const NetworkKernels* avx2NetworkKernels(int halfWidth);

// The kernels this process uses for a half width: AVX2 where the processor
// has it, unless the environment asks for SSE2.
const NetworkKernels* networkKernelsFor(int halfWidth);

}  // namespace morrow
