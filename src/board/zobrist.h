// Hash keys of stones and of the side to move.
#pragma once

#include <array>
#include <cstdint>

#include "board/types.h"

namespace morrow {

namespace zobrist_detail {

// SplitMix64: a fixed, well-mixed sequence, so the keys are the same in every
// build and every run.
constexpr std::uint64_t splitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

constexpr std::array<std::uint64_t, kStoneIndexCount + 1> generateKeys() {
    std::array<std::uint64_t, kStoneIndexCount + 1> keys{};
    std::uint64_t state = 0x4D6F72726F77ULL;
    for (auto& key : keys) key = splitMix64(state);
    return keys;
}

inline constexpr std::array<std::uint64_t, kStoneIndexCount + 1> kKeys = generateKeys();

constexpr std::array<std::uint64_t, kStoneIndexCount> stoneKeys() {
    std::array<std::uint64_t, kStoneIndexCount> keys{};
    for (int i = 0; i < kStoneIndexCount; ++i) keys[i] = kKeys[i];
    return keys;
}

}  // namespace zobrist_detail

// Key of a stone, indexed by move & kStoneIndexMask: an O stone on square s
// uses entry s, an X stone entry 1024 + s. Pairwise distinct and non-zero (checked by
// the board tests).
inline constexpr std::array<std::uint64_t, kStoneIndexCount> ZobristTable = zobrist_detail::stoneKeys();

// XORed into the key by a null move, and into a search root's key when O is
// to move.
inline constexpr std::uint64_t SideKey = zobrist_detail::kKeys[kStoneIndexCount];

constexpr std::uint64_t stoneKey(std::uint32_t move) { return ZobristTable[move & kStoneIndexMask]; }

}  // namespace morrow
