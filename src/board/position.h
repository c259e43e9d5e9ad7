// The game position: board, move history, hash key and the incremental
// pattern state (line codes, pattern slots, cell classes, per-ply counters
// and threat lists), kept exact by makeMove / undoMove.
//
// A Position is one large plain value (several MB with its state stack);
// owners allocate it on the heap. It is never copied as memory: copyPosition
// replays the moves into a freshly reset Position.
#pragma once

#include <emmintrin.h>

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "board/cell_class.h"
#include "board/network.h"
#include "board/network_kernels.h"
#include "board/pattern_table.h"
#include "board/types.h"
#include "board/zobrist.h"

namespace morrow {

// Square-indexed tables hold 22 columns of 32 squares (704 entries), or 20
// columns (640) where only on-board squares are ever stored.
inline constexpr int kSquareTableSize = 704;
inline constexpr int kBoardTableSize = 640;
inline constexpr int kMaxStones = kMaxBoardSize * kMaxBoardSize;

// Deepest line of search: the root sits at ply 1 and no node past ply 128
// makes a move.
inline constexpr int kMaxSearchPly = 128;

// State 0, one state per stone of a full board, and one per search ply: a
// push that places no stone (a null move, or a key-only move not yet
// completed) is the move of one search ply, so a line holds at most
// kMaxStones stone pushes plus kMaxSearchPly others.
inline constexpr int kStateCapacity = 1 + kMaxStones + kMaxSearchPly;

// A threat-list entry is an (empty square, direction) pair whose pattern has
// at least two own stones within four cells along the line. A stone lies
// within four cells of at most eight cells of its line, so a line of n cells
// with k own stones holds at most min(4k, n - k) <= 4n / 5 entries. The lines
// of one direction have W * H <= 400 cells in all: at most 320 entries per
// direction, 1280 per colour.
inline constexpr int kThreatListCapacity = 4 * (kMaxStones * 4 / 5);
static_assert(kThreatListCapacity % 16 == 0, "lists are scanned in steps of four and copied in blocks of sixteen");

// A move refreshes at most ten neighbours per direction (every window cell
// but the centre).
inline constexpr int kChangedSquareCapacity = 40;

// Neighbourhood rows are offset by 3 in both coordinates so that the marks
// around an edge stone need no clipping.
inline constexpr int kNearMaskOffset = 3;
inline constexpr int kNearMaskRows = kMaxBoardSize + 2 * kNearMaskOffset;

inline constexpr int kMaxLineLength = kMaxBoardSize;
inline constexpr int kStraightLineCapacity = 22;
inline constexpr int kDiagonalLineCapacity = 2 * kMaxBoardSize + 3;
inline constexpr int kLineCapacity = 2 * kStraightLineCapacity + 2 * kDiagonalLineCapacity;  // 130
// First record of each direction's family in Position::lines.
inline constexpr int kLineFamilyStart[kDirectionCount] = {
    0, kStraightLineCapacity, 2 * kStraightLineCapacity, 2 * kStraightLineCapacity + kDiagonalLineCapacity};

struct ThreatList {
    std::uint64_t count;
    Move entries[kThreatListCapacity];
};

// Bits that identify a threat-list entry: square, colour and direction.
inline constexpr Move kThreatIdentityBits = (Move{1} << kMoveKeyCellShift) - 1;

// Entries carry no cell class in the lists (classes change with nearly every
// move); readers add the square's current class for the list's side with
// entryWithClass.

// Lists grow at the end and lose an entry by moving the last one into its
// place, so the order of a list depends only on the moves that built it.
inline void appendThreat(ThreatList& list, Move entry) { list.entries[list.count++] = entry; }

// Removes the first entry with the identity bits of cellMove, if any. Four
// entries are compared per step (the capacity is a multiple of four, so a
// step never reads past the array); a match at or beyond the count is no match.
inline void removeThreat(ThreatList& list, Move cellMove) {
    const __m128i idBits = _mm_set1_epi32(static_cast<int>(kThreatIdentityBits));
    const __m128i id = _mm_set1_epi32(static_cast<int>(cellMove & kThreatIdentityBits));
    const std::uint64_t count = list.count;
    for (std::uint64_t k = 0; k < count; k += 4) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(list.entries + k));
        const int hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(chunk, idBits), id)));
        if (hits == 0) continue;
        const std::uint64_t at = k + static_cast<std::uint64_t>(__builtin_ctz(static_cast<unsigned>(hits)));
        if (at < count) {
            list.entries[at] = list.entries[count - 1];
            list.count = count - 1;
        }
        return;
    }
}

// A refreshed neighbour's slot as it was before a move: the slot's index
// into patternSlots (square * 4 + direction), its entry, and the square's
// classes and class index.
struct ChangedSlot {
    PatternEntry entry;
    std::uint32_t classIndex;
    std::uint16_t classes;
    std::uint16_t slot;
};

// A square's class word as it was before the forbidden-point check of a
// move changed it.
struct ClassChange {
    std::uint16_t square;
    std::uint16_t classes;
};

// Per-colour arrays are indexed by side (sideIndex: X 0, O 1).
struct PlyState {
    // The network's pooled sum P (X's frame, 2H values); kept only while the
    // position keeps a network.
    alignas(32) std::int32_t pooled[kMaxChannels];
    // --- Block copied forward as a unit (from here up to `key`). ---
    // Bit (y + 3) of word (x + 3): square (x, y) is near a stone of this line of play.
    std::uint32_t nearMask[kNearMaskRows];
    std::uint16_t classCount[2][kCellClassCount];  // [side][cell class]
    std::int32_t evalSum;                          // incremental evaluation, X's point of view
    std::uint8_t hasFour[2];                       // [side]
    // --- End of block. ---
    std::uint64_t key;
    ThreatList threats[2];  // [side]
    Move pendingMove;  // move of a key-only state not yet completed, else 0
    // What the move that made this state replaced, for undo: each refreshed
    // neighbour's slot, and the stone's own square's slots and classes.
    std::uint32_t changedCount;
    ChangedSlot changed[kChangedSquareCapacity];
    PatternEntry savedOwnSlots[kDirectionCount];
    std::uint32_t savedOwnClassIndex;
    std::uint16_t savedOwnClasses;
    // The windows the stone changed for the network, while one evaluates.
    std::uint32_t networkChangeCount;
    ShapeChange networkChanges[kMaxShapeChanges];
};

// Renju's per-ply part of the forbidden-point check (see forbidden_points.h),
// one per PlyState and indexed alike. It lives apart from PlyState so that
// the other rules neither touch it nor pay for its size in every state.
struct ForbiddenPlyState {
    // Bit y of word x: black's codes on square (x, y) make two fours or two
    // threes, so that whether the square is forbidden needs the check.
    std::uint32_t candidates[kMaxBoardSize];
    // The squares whose classes the check changed, in order, for undo: at
    // most one change per empty square.
    std::uint32_t changeCount;
    ClassChange changes[kMaxStones];
};

// One cell of a line: the move words that a threat-list entry of this cell
// starts from (square, colour bits and the line's direction bits). The cell's
// pattern slot is patternSlots[square][direction].
struct LineCell {
    Move xMove;
    Move oMove;
};

// Two bits per cell in Color values; cell i at bits 2(i + 5), five walls
// before cell 0 and five after the last cell.
struct LineRecord {
    std::uint64_t code;
    std::uint32_t length;
    Move xWord;  // kColorBitsX | directionBits(direction)
    Move oWord;  // kColorBitsO | directionBits(direction)
    LineCell cells[kMaxLineLength];
};

// A square's place in one line: record index into Position::lines and cell index.
struct LineRef {
    std::uint8_t line;
    std::uint8_t position;
};

struct Position {
    PlyState states[kStateCapacity];
    std::uint32_t current;  // index of the top state
    std::uint64_t stoneCount;
    std::uint32_t width;
    std::uint32_t height;
    // Moves made on this position, stones set up included. Only the owner
    // counts; other threads may read the count while it searches.
    std::atomic<std::uint64_t> nodeCount;
    std::int32_t evaluationBias;           // what evaluate() subtracts; 0 until a search centres it
    Rule rule = Rule::ExactFive;           // the winning rule; kept by resetPosition
    const PatternTables* patternTables;    // the rule's tables (renju's for blackColor)
    // The network whose vectors and pooled sums the position keeps (null for
    // none): the one that gives the value, else the hand-written evaluation
    // does. The network whose policy head scores the moves (null for none):
    // from the kept vectors when it is the network kept, else from the
    // squares' windows when asked. Both from the owner's choice, which
    // resetPosition keeps.
    const NetworkWeights* network;
    const NetworkWeights* policyNetwork;
    NetworkUse chosenNetwork;  // the owner's choice (useNetwork)
    std::uint8_t xToMove;
    std::uint32_t blackColor;  // colour bits of the side that moved first
    std::uint32_t boardCells[kSquareTableSize];
    PatternEntry patternSlots[kSquareTableSize][kDirectionCount];
    LineRef squareLines[kSquareTableSize][kDirectionCount];
    LineRecord lines[kLineCapacity];
    // Diagonal families, used while building the lines: per square its line
    // and cell, and per (line, cell) the square's X move word.
    LineRef antiDiagonalRefs[kSquareTableSize];
    LineRef diagonalRefs[kSquareTableSize];
    Move antiDiagonalMoves[kDiagonalLineCapacity][kMaxLineLength];
    Move diagonalMoves[kDiagonalLineCapacity][kMaxLineLength];
    // Bit y of word x: square (x, y) is on the board and empty.
    std::uint32_t emptyRows[32];
    std::uint16_t cellClass[kBoardTableSize];  // low byte class for X, high byte for O
    // Cell-class table indices of each square, X's in the low half and O's in
    // the high half: the four direction codes of that colour as nibbles.
    std::uint32_t classIndex[kBoardTableSize];
    std::uint32_t moveHistory[kBoardTableSize];
    std::int32_t squareBonus[kSquareTableSize];
    // The network's vector u of every square (X's frame), kept only while
    // the position keeps a network: exact for the empty
    // squares; an occupied square's is exact again once its stone is taken back.
    SquareVector squareVectors[kBoardTableSize];
    // Renju only; last, so that the fields above keep their places.
    ForbiddenPlyState forbiddenStates[kStateCapacity];
};

// Cell values of every square (boardCells' layout), for replaying a board.
using BoardCells = std::uint32_t[kSquareTableSize];

// --- Accessors ---

// One more move made on the position, by its owner: a relaxed load and store
// (no read-modify-write), since no other thread writes the count.
inline void countNode(Position& pos) {
    pos.nodeCount.store(pos.nodeCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

inline PlyState& currentState(Position& pos) { return pos.states[pos.current]; }
inline const PlyState& currentState(const Position& pos) { return pos.states[pos.current]; }
inline std::uint64_t positionKey(const Position& pos) { return currentState(pos).key; }
inline bool isOnBoard(const Position& pos, Square sq) {
    return sq >= 0 && sq < kGridStride * kGridStride && static_cast<std::uint32_t>(squareX(sq)) < pos.width &&
           static_cast<std::uint32_t>(squareY(sq)) < pos.height;
}
// 0, kColorBitsX or kColorBitsO.
inline std::uint32_t cellAt(const Position& pos, Square sq) { return pos.boardCells[sq]; }
inline bool isEmptySquare(const Position& pos, Square sq) { return (pos.emptyRows[squareX(sq)] >> squareY(sq)) & 1; }
inline Move historyMove(const Position& pos, std::uint64_t i) { return pos.moveHistory[i]; }
inline int cellClassOf(const Position& pos, Square sq, Color c) {
    return (pos.cellClass[sq] >> (8 * sideIndex(c))) & 0xFF;
}
// A threat-list entry of the given side with its square's class for that side.
inline Move entryWithClass(const Position& pos, Move entry, int side) {
    return entry | (static_cast<Move>((pos.cellClass[moveSquare(entry)] >> (8 * side)) & 0xFF) << kMoveClassShift);
}
inline bool isNear(const PlyState& state, Square sq) {
    return (state.nearMask[squareX(sq) + kNearMaskOffset] >> (squareY(sq) + kNearMaskOffset)) & 1;
}
// The side to move, and its index into the per-side arrays (X 0, O 1).
inline Color sideToMove(const Position& pos) { return pos.xToMove ? Color::X : Color::O; }
inline int moverSide(const Position& pos) { return pos.xToMove ? 0 : 1; }

// --- Set-up ---

// Empty width x height board (both in 5..20), X to move, all pattern state
// rebuilt, under the position's rule.
void resetPosition(Position& pos, int width, int height);
inline void resetPosition(Position& pos, int size) { resetPosition(pos, size, size); }

// Empties the board of the current size and rebuilds every derived table.
void rebuildPatternState(Position& pos);

// Replays the stones of cells (x-major) onto an emptied board, exchanging
// the colours when asked; inverts the side to move.
void rebuildFromBoard(Position& pos, const BoardCells& cells, bool exchangeColours);

// Hands the move to the given side (X or O), as when a manager says whose
// turn it is; the stones stay as they are.
inline void setSideToMove(Position& pos, Color side) { pos.xToMove = side == Color::X ? 1 : 0; }

// Marks every square of the smallest rectangle that holds all stones and the
// centre square as near a stone in the current state, so that the search
// considers all of them (a board set up by a manager, whose stones need not
// have been played in an order the search would follow). An empty board is
// left as it is.
void widenNearMaskToStones(Position& pos);

// Plays the stones of a diagram of width x width cells (two characters per
// cell, rows y = 0.. of cells x = 0..; 'X' and 'O' are stones) on a board
// already reset to that size; returns the squares marked '!' (as X moves) and
// '?' (as O moves).
std::vector<Move> setupFromDiagram(Position& pos, std::string_view text, std::uint32_t blackColorValue);

// Plays the position under another rule from now on: when the rule differs,
// the tables of the new rule are built if need be and the stones are
// replayed on them, the side to move and the game's settings kept.
void changeRule(Position& pos, Rule rule);

// Chooses what the position does with a network from now on: for the rules
// its weights serve (networkFor), its value, its policy (when the weights
// have a policy head), both or neither; the hand-written evaluation gives
// the value otherwise. The stones are replayed when that changes the
// network the position keeps (the one of the value). The choice stays
// through resets and changes of rule. On a position that has been reset.
void useNetwork(Position& pos, const NetworkUse& use);

// Names the colour (colour bits) of the side that moved first. Under renju,
// where the tables depend on it, a change replays the stones as changeRule does.
void setBlackColor(Position& pos, std::uint32_t colorBits);

// Makes target an equal position (same rule) by replaying source's moves,
// evaluated by the network target's owner chose; prepares it as a search root (SideKey in the key when O is to move, evalSum
// 0, no evaluation bias).
void copyPosition(Position& target, const Position& source);

// The integer policy scores (NetworkWeights::policyRows) of the squares of
// count items, empty squares, written into their scores, on a position with
// a policy network: from the vectors the position keeps when the network
// gives its value too, else from the windows of the squares.
void scorePolicy(const Position& pos, ScoredMove* items, int count);

// --- Moves ---

// Plays bits 0..11 of move (colour bits 0x400 X, anything else O) on an empty
// on-board square.
void makeMove(Position& pos, Move move);
// Takes back the last makeMove, or drops the last uncompleted key-only move.
void undoMove(Position& pos, Square sq);
void makeNullMove(Position& pos);
void undoNullMove(Position& pos);
// Pushes a state holding only the child's key and the move.
void makeMoveKeyOnly(Position& pos, Move move);
// Carries out the full update of a pending key-only move; else does nothing.
void completePendingMove(Position& pos);

}  // namespace morrow
