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
// X and O are the two colours of stones; a reset position has X to move,
// and either may be black (Position::blackColor).
enum class Color : std::uint32_t {
    Empty = 0,
    X = 1,
    O = 2,
    Wall = 3,  // off-board cell of a line
};

// The other player's colour (for X and O).
constexpr Color oppositeColor(Color c) { return c == Color::X ? Color::O : Color::X; }

// A 32-bit move word. Its fields, lowest bit first:
//   0..9    the square
//   10..11  the colour (a Color value)
// and in threat-list entries and the generators' items only:
//   12..13  the direction of the entry's line
//   14..24  the key-cell mask of its pattern (bit 14 + k: window cell k)
//   25..26  its pattern group
//   27..30  the square's cell class, added by the readers of the lists
//   31      the generators' mark of a five to make or to block
using Move = std::uint32_t;

inline constexpr int kMoveColorShift = 10;
inline constexpr int kMoveDirectionShift = 12;
inline constexpr int kMoveKeyCellShift = 14;
inline constexpr int kMoveGroupShift = 25;
inline constexpr int kMoveClassShift = 27;

inline constexpr Move kMoveSquareMask = 0x3FF;
inline constexpr Move kNoMove = 0;
inline constexpr Move kPassMove = kMoveSquareMask;
inline constexpr Move kColorBitsX = Move{1} << kMoveColorShift;
inline constexpr Move kColorBitsO = Move{2} << kMoveColorShift;
inline constexpr Move kColorBitsWall = Move{3} << kMoveColorShift;
// Square and colour: what two moves are compared on.
inline constexpr Move kPlainMoveMask = kMoveSquareMask | kColorBitsWall;
// Square and the X bit: the index of the tables kept per stone (its key,
// its move-ordering statistics); an O stone on square s is index s.
inline constexpr Move kStoneIndexMask = kMoveSquareMask | kColorBitsX;
inline constexpr int kStoneIndexCount = kStoneIndexMask + 1;

constexpr Square moveSquare(Move m) { return static_cast<Square>(m & kMoveSquareMask); }
constexpr Move moveColorBits(Move m) { return m & kColorBitsWall; }
constexpr Color moveColor(Move m) { return static_cast<Color>((m >> kMoveColorShift) & 3); }
constexpr Move makeMoveWord(Square sq, Color c) {
    return static_cast<Move>(sq) | (static_cast<Move>(c) << kMoveColorShift);
}
constexpr Move directionBits(int direction) { return static_cast<Move>(direction) << kMoveDirectionShift; }
// Moves are compared on their square and colour bits only.
constexpr bool sameMove(Move a, Move b) { return ((a ^ b) & kPlainMoveMask) == 0; }

// A move with the score it is ordered by (the generators' lists, the move
// picker's, the policy's scores).
struct ScoredMove {
    Move move;
    std::int32_t score;
};

// The winning rule a position plays.
enum class Rule : std::uint8_t {
    ExactFive,  // exactly five in a row wins, for both colours; six or more does not
    Freestyle,  // five or more in a row wins, for both colours
    Renju,      // black wins by exactly five and may not make an overline, a double four or a
                // double three (its forbidden points); white wins by five or more
    Caro,       // exactly five in a row wins unless the other player's stones block both of its
                // ends (the edge blocks nothing), for both colours
};
inline constexpr int kRuleCount = 4;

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
