/*
 * Builds, reads and compares records directly in their file byte layout, so no separate encoding
 * step exists. buildKey lays out the header and stones, then hands the record to canonicalise,
 * which rewrites the stones in place so that symmetric positions share one key. The accessors find
 * each section from the stored lengths, so those must be right before anything else is read.
 * keyBefore and sameKey look at keys alone, chooseRecord at results alone.
 */
#include "database/database_record.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace morrow {

namespace {

std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void writeU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// A stone as one sortable number: x in the high byte, y in the low byte.
// For on-board squares this is the same order as x * 32 + y, and comparing
// two stone sequences gives the byte order of the keys they make.
using PackedStone = std::uint16_t;

constexpr PackedStone packStone(int x, int y) {
    return static_cast<PackedStone>((static_cast<std::uint8_t>(x) << 8) | static_cast<std::uint8_t>(y));
}

// The four symmetries that exchange the axes (3, 4, 6, 7) exist only on
// square boards; elsewhere they are the identity and add no candidate.
constexpr bool swapsAxes(int transform) { return transform == 3 || transform == 4 || transform >= 6; }

// Coordinates wrap to a byte, so keys with stones off the board (possible in
// loaded or hand-made keys) transform without fault.
PackedStone transformStone(int transform, int x, int y, int width, int height) {
    switch (transform) {
    case 1: return packStone(width - 1 - x, y);
    case 2: return packStone(x, height - 1 - y);
    case 3: return packStone(y, x);
    case 4: return packStone(height - 1 - y, height - 1 - x);
    case 5: return packStone(width - 1 - x, height - 1 - y);
    case 6: return packStone(height - 1 - y, x);
    case 7: return packStone(y, height - 1 - x);
    default: return packStone(x, y);
    }
}

// Widening to int first lets -32768 give 32768, which fits the unsigned result but not an int16.
std::uint16_t magnitude(std::int16_t value) { return static_cast<std::uint16_t>(std::abs(static_cast<int>(value))); }

}  // namespace

std::size_t recordKeyLength(const DatabaseRecord& record) { return readU16(record.bytes.data()); }

std::size_t recordValueLength(const DatabaseRecord& record) {
    // The value length follows the key, so its place varies: behind a 13-byte key it starts at
    // byte 2 + 13 = 15.
    return readU16(record.bytes.data() + 2 + recordKeyLength(record));
}

std::span<const std::uint8_t> recordKey(const DatabaseRecord& record) {
    return {record.bytes.data() + 2, recordKeyLength(record)};
}

std::span<const std::uint8_t> recordValue(const DatabaseRecord& record) {
    return {record.bytes.data() + 4 + recordKeyLength(record), recordValueLength(record)};
}

DatabaseResult readResult(const DatabaseRecord& record) {
    const std::span<const std::uint8_t> value = recordValue(record);
    DatabaseResult result;
    if (value.empty()) return result;
    result.label = value[0];
    if (value.size() < kResultValueLength) return result;
    // The cast restores the sign: bytes FB FF read as 65531 and become -5.
    result.value = static_cast<std::int16_t>(readU16(&value[1]));
    result.depth = readU16(&value[3]);
    return result;
}

void writeResult(DatabaseRecord& record, const DatabaseResult& result) {
    assert(recordValueLength(record) >= kResultValueLength);
    // Only the first five value bytes are overwritten, so free text behind them survives and the
    // section keeps its length.
    std::uint8_t* value = record.bytes.data() + 4 + recordKeyLength(record);
    value[0] = result.label;
    writeU16(value + 1, static_cast<std::uint16_t>(result.value));
    writeU16(value + 3, result.depth);
}

DatabaseRecord buildKey(std::span<const Move> moves, int width, int height, Rule rule) {
    assert(moves.size() <= kMaxKeyStones);
    const std::size_t stones = moves.size();
    const std::size_t keyLength = kKeyHeaderLength + 2 * stones;
    DatabaseRecord record;
    // Two length fields, the key and the value: five stones give a 13-byte key and 4 + 13 + 5 = 22
    // bytes. The zero fill is what makes the new result read as label, value and depth 0.
    record.bytes.assign(4 + keyLength + kResultValueLength, 0);
    std::uint8_t* bytes = record.bytes.data();
    writeU16(bytes, static_cast<std::uint16_t>(keyLength));
    bytes[2] = keyFormatTag(rule);
    bytes[3] = static_cast<std::uint8_t>(width);
    bytes[4] = static_cast<std::uint8_t>(height);

    // The first player's stones (even indices) fill the first group, the
    // second player's the rest; canonicalise sorts each group.
    const std::size_t firstGroup = (stones + 1) / 2;
    for (std::size_t i = 0; i < stones; ++i) {
        // With five stones firstGroup is 3: moves 0, 2, 4 take slots 0, 1, 2 and moves 1, 3 take
        // slots 3, 4. Ownership therefore comes from the playing order; the colour bits of the
        // moves are ignored.
        const std::size_t slot = i % 2 == 0 ? i / 2 : firstGroup + i / 2;
        const Square sq = moveSquare(moves[i]);
        bytes[5 + 2 * slot] = static_cast<std::uint8_t>(squareX(sq));
        bytes[6 + 2 * slot] = static_cast<std::uint8_t>(squareY(sq));
    }
    writeU16(bytes + 2 + keyLength, static_cast<std::uint16_t>(kResultValueLength));
    canonicalise(record);
    return record;
}

void canonicalise(DatabaseRecord& record) {
    const std::size_t keyLength = recordKeyLength(record);
    // A header plus two bytes per stone always has odd length, so an even one cannot be split into
    // stones.
    if (keyLength < kKeyHeaderLength || keyLength % 2 == 0) return;
    std::uint8_t* key = record.bytes.data() + 2;
    const int width = key[1];
    const int height = key[2];
    const std::size_t stones = (keyLength - kKeyHeaderLength) / 2;
    const std::size_t firstGroup = (stones + 1) / 2;
    std::uint8_t* stoneBytes = key + kKeyHeaderLength;

    std::vector<PackedStone> best(stones);
    std::vector<PackedStone> candidate(stones);
    for (int transform = 0; transform < 8; ++transform) {
        if (width != height && swapsAxes(transform)) continue;
        for (std::size_t i = 0; i < stones; ++i)
            candidate[i] = transformStone(transform, stoneBytes[2 * i], stoneBytes[2 * i + 1], width, height);
        // The groups are sorted separately, because the boundary between them is all that tells
        // the two players' stones apart.
        std::sort(candidate.begin(), candidate.begin() + static_cast<std::ptrdiff_t>(firstGroup));
        std::sort(candidate.begin() + static_cast<std::ptrdiff_t>(firstGroup), candidate.end());
        // The identity seeds best, and later images replace it only when strictly smaller. A lone
        // stone at (14, 0) on a 15 x 15 board packs to 0x0E00; transform 1 moves it to (0, 0),
        // which packs to 0 and wins. After the swap candidate holds the old best, which the next
        // round overwrites in full.
        if (transform == 0 || candidate < best) best.swap(candidate);
    }
    for (std::size_t i = 0; i < stones; ++i) {
        stoneBytes[2 * i] = static_cast<std::uint8_t>(best[i] >> 8);
        stoneBytes[2 * i + 1] = static_cast<std::uint8_t>(best[i]);
    }
}

bool keyBefore(const DatabaseRecord& a, const DatabaseRecord& b) {
    const std::size_t lengthA = recordKeyLength(a);
    const std::size_t lengthB = recordKeyLength(b);
    // Settling unequal lengths here also keeps memcmp from reading past the shorter key.
    if (lengthA != lengthB) return lengthA < lengthB;
    return std::memcmp(a.bytes.data() + 2, b.bytes.data() + 2, lengthA) < 0;
}

bool sameKey(const DatabaseRecord& a, const DatabaseRecord& b) {
    const std::size_t length = recordKeyLength(a);
    return length == recordKeyLength(b) && std::memcmp(a.bytes.data() + 2, b.bytes.data() + 2, length) == 0;
}

// Returns a reference to one of its arguments, so the result lives no longer than they do. The
// keys are not compared; the caller must pass records of the same position.
const DatabaseRecord& chooseRecord(const DatabaseRecord& stored, const DatabaseRecord& fresh) {
    const DatabaseResult old = readResult(stored);
    const DatabaseResult candidate = readResult(fresh);
    // An empty value section reads as label 0, so a proven label implies one.
    if (isProvenLabel(old.label)) {
        // Only magnitudes count, not whether the labels agree: a stored win of 31990 yields to a
        // proven 31995 or -31995, and an equal magnitude keeps the stored record.
        if (isProvenLabel(candidate.label) && magnitude(candidate.value) > magnitude(old.value)) return fresh;
        return stored;
    }
    if (isProvenLabel(candidate.label)) return fresh;
    return old.depth < candidate.depth ? fresh : stored;
}

}  // namespace morrow
