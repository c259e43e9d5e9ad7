// Squares, colours, moves and directions: the plain integer encodings every
// part of the engine shares.
#pragma once

#include <cstdint>

namespace morrow {

// Cell index x * 32 + y on a 32-column grid (x the column, y the row).
using Square = int;

inline constexpr int kGridStride = 32;
inline constexpr int kMaxBoardSize = 20;
inline constexpr int kMinBoardSize = 5;

constexpr Square makeSquare(int x, int y) { return x * kGridStride + y; }
constexpr int squareX(Square sq) { return (sq >> 5) & 31; }
constexpr int squareY(Square sq) { return sq & 31; }

// Cell value in line codes; shifted left by 10 it gives a move's colour bits.
enum class Color : std::uint32_t {
    Empty = 0,
    X = 1,     // the engine's own stones
    O = 2,     // the opponent's stones
    Wall = 3,  // off-board cell of a line
};

// The other player's colour (for X and O).
constexpr Color oppositeColor(Color c) { return c == Color::X ? Color::O : Color::X; }

// A 32-bit move word: bits 0..9 square, 10..11 colour, higher bits only in
// threat-list entries (direction, key-cell mask, pattern group, cell class).
using Move = std::uint32_t;

inline constexpr Move kNoMove = 0;
inline constexpr Move kPassMove = 0x3FF;
inline constexpr Move kColorBitsX = 0x400;
inline constexpr Move kColorBitsO = 0x800;
inline constexpr Move kColorBitsWall = 0xC00;
inline constexpr Move kPlainMoveMask = 0xFFF;

constexpr Square moveSquare(Move m) { return static_cast<Square>(m & 0x3FF); }
constexpr Move moveColorBits(Move m) { return m & 0xC00; }
constexpr Color moveColor(Move m) { return static_cast<Color>((m >> 10) & 3); }
constexpr Move makeMoveWord(Square sq, Color c) { return static_cast<Move>(sq) | (static_cast<Move>(c) << 10); }
// Moves are compared on their square and colour bits only.
constexpr bool sameMove(Move a, Move b) { return ((a ^ b) & kPlainMoveMask) == 0; }

// The winning rule a position plays.
enum class Rule : std::uint8_t {
    ExactFive,  // exactly five in a row wins, for both colours; six or more does not
    Freestyle,  // five or more in a row wins, for both colours
    Renju,      // black wins by exactly five and may not make an overline, a double four or a
                // double three (its forbidden points); white wins by five or more
};
inline constexpr int kRuleCount = 3;

enum Direction : int {
    Horizontal = 0,
    Vertical = 1,
    AntiDiagonal = 2,
    Diagonal = 3,
};

inline constexpr int kDirectionCount = 4;
inline constexpr int kDirectionStep[kDirectionCount] = {32, 1, 31, 33};

// A score from the point of view of the side to move. A win reached at ply p
// scores kValueWin - p; scores at or beyond kValueProven in size are proven.
using Value = int;

inline constexpr Value kValueWin = 32000;
inline constexpr Value kValueInfinite = 32001;
inline constexpr Value kValueNone = 32002;
inline constexpr Value kValueProven = 31744;

}  // namespace morrow
