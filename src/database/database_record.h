// Position database records: one byte buffer per record, laid out exactly as
// the database file stores it (little-endian):
//
//   u16 keyLength | key (keyLength bytes) | u16 valueLength | value (valueLength bytes)
//
// Key: format tag (1 exact five, 2 freestyle, 3 renju, 4 caro), board width, board
// height, then the stones of the
// first player (moves 1, 3, 5, ...) followed by those of the second player
// (moves 2, 4, ...), two bytes (x, y) each, each group in ascending square
// order, brought to a canonical form under the board's symmetries.
// Value: u8 label, i16 value, u16 depth, then free text kept unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "board/types.h"

namespace morrow {

// Labels of a stored result, from the point of view of the player who made
// the last move into the position.
inline constexpr std::uint8_t kLabelNone = 0;
inline constexpr std::uint8_t kLabelLoss = 108;   // 'l'
inline constexpr std::uint8_t kLabelWin = 119;    // 'w'
inline constexpr std::uint8_t kLabelScore = 255;  // plain score, nothing proven

// The key's first byte names the rule the position is judged under, so a
// result of one rule never answers a lookup under another. Exact-five keys
// keep the tag every existing database file holds.
inline constexpr std::uint8_t kExactFiveKeyTag = 1;
inline constexpr std::uint8_t kFreestyleKeyTag = 2;
inline constexpr std::uint8_t kRenjuKeyTag = 3;
inline constexpr std::uint8_t kCaroKeyTag = 4;
constexpr std::uint8_t keyFormatTag(Rule rule) {
    switch (rule) {
        case Rule::Freestyle: return kFreestyleKeyTag;
        case Rule::Renju: return kRenjuKeyTag;
        case Rule::Caro: return kCaroKeyTag;
        default: return kExactFiveKeyTag;
    }
}
inline constexpr std::size_t kKeyHeaderLength = 3;     // tag, width, height
inline constexpr std::size_t kResultValueLength = 5;   // label, value, depth
// Longest move list whose key length still fits its u16 field.
inline constexpr std::size_t kMaxKeyStones = (0xFFFF - kKeyHeaderLength) / 2;

struct DatabaseRecord {
    // Invariant: bytes.size() == 4 + keyLength + valueLength.
    std::vector<std::uint8_t> bytes;
};

struct DatabaseResult {
    std::uint8_t label = kLabelNone;
    std::int16_t value = 0;
    std::uint16_t depth = 0;

    friend bool operator==(const DatabaseResult&, const DatabaseResult&) = default;
};

constexpr bool isProvenLabel(std::uint8_t label) { return label == kLabelWin || label == kLabelLoss; }

std::size_t recordKeyLength(const DatabaseRecord& record);
std::size_t recordValueLength(const DatabaseRecord& record);
std::span<const std::uint8_t> recordKey(const DatabaseRecord& record);
std::span<const std::uint8_t> recordValue(const DatabaseRecord& record);

// The stored result. A value section shorter than five bytes reads as its
// first byte for the label (0 when empty) and 0 for value and depth.
DatabaseResult readResult(const DatabaseRecord& record);
// Writes label, value and depth; the value section must hold at least five bytes.
void writeResult(DatabaseRecord& record, const DatabaseResult& result);

// The record of the position reached by `moves` (in playing order) on a
// width x height board under `rule`: canonical key, five zero value bytes.
// At most kMaxKeyStones moves.
DatabaseRecord buildKey(std::span<const Move> moves, int width, int height, Rule rule = Rule::ExactFive);

// Replaces the key by the first, in key order, of its images under the eight
// board symmetries (four on a rectangular board). Keys of even length or
// shorter than the header are left as they are.
void canonicalise(DatabaseRecord& record);

// Key order: shorter keys first, equal lengths byte by byte (unsigned).
bool keyBefore(const DatabaseRecord& a, const DatabaseRecord& b);
bool sameKey(const DatabaseRecord& a, const DatabaseRecord& b);

// Which of two records with one key to keep: a proven result survives unless
// the new one is proven with a larger magnitude; a proven new result beats a
// plain one; otherwise the deeper search wins (the stored one on a tie).
const DatabaseRecord& chooseRecord(const DatabaseRecord& stored, const DatabaseRecord& fresh);

}  // namespace morrow
