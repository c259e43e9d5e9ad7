// Helpers shared by the database tests: raw record bytes written out by hand
// (so the tests check the layout independently of the code under test) and
// random positions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "board/types.h"
#include "database/database_record.h"

namespace morrow::test {

using Bytes = std::vector<std::uint8_t>;

inline void appendU16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void appendU32(Bytes& out, std::uint32_t v) {
    appendU16(out, static_cast<std::uint16_t>(v));
    appendU16(out, static_cast<std::uint16_t>(v >> 16));
}

inline Bytes recordBytes(const Bytes& key, const Bytes& value) {
    Bytes out;
    out.reserve(4 + key.size() + value.size());
    appendU16(out, static_cast<std::uint16_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
    appendU16(out, static_cast<std::uint16_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

inline DatabaseRecord rawRecord(const Bytes& key, const Bytes& value) { return DatabaseRecord{recordBytes(key, value)}; }

// Value bytes: label, i16 value, u16 depth, then the text.
inline Bytes valueBytes(std::uint8_t label, std::int16_t value, std::uint16_t depth, const Bytes& text = {}) {
    Bytes out;
    out.reserve(5 + text.size());
    out.push_back(label);
    appendU16(out, static_cast<std::uint16_t>(value));
    appendU16(out, depth);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// `stones` distinct random squares on a width x height board, as moves of
// alternating colour.
inline std::vector<Move> randomMoves(std::mt19937& rng, int stones, int width, int height) {
    std::vector<Square> squares;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) squares.push_back(makeSquare(x, y));
    std::shuffle(squares.begin(), squares.end(), rng);
    std::vector<Move> moves;
    for (int i = 0; i < stones; ++i) moves.push_back(makeMoveWord(squares[i], i % 2 == 0 ? Color::X : Color::O));
    return moves;
}

}  // namespace morrow::test
