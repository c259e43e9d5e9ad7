// Candidate-move generators built from the threat lists and class counters:
// forced moves and defences (genForcing), attacking moves for threat-space
// search (genAttacks) and quiet moves near the stones (genQuiet).
//
// Every generator appends items to a caller-provided array and returns the new
// end. Items keep the upper bits of the threat-list entries they come from
// (direction, key cells, group, class); they are not de-duplicated. The score
// field is left untouched. The side to move is the position's xToMove; the
// templated forms fix it at compile time. Under renju black's forbidden
// points are left out of every list generated for black: a stage whose
// moves are all forbidden leaves black nothing to play.
#pragma once

#include <bit>
#include <cstdint>

#include "board/position.h"
#include "board/types.h"

namespace morrow {

// Set on the items of a five to make or to block.
inline constexpr Move kUrgentBit = Move{1} << 31;

// Fields of a threat-list entry (and of every item taken from one).
constexpr int entryDirection(Move e) { return static_cast<int>((e >> kMoveDirectionShift) & 3); }
constexpr std::uint32_t entryKeyCells(Move e) { return (e >> kMoveKeyCellShift) & 0x7FF; }
constexpr std::uint32_t entryGroup(Move e) { return (e >> kMoveGroupShift) & 3; }
constexpr std::uint32_t entryClass(Move e) { return (e >> kMoveClassShift) & 15; }

// An entry carries its pattern's info from kMoveKeyCellShift on: the key
// cells up to the group's two bits, which every group of a code with an
// entry fits (GroupQuiet belongs to codes without one).
static_assert(kKeyCellMask + 1u == 1u << (kMoveGroupShift - kMoveKeyCellShift) &&
                  kMoveGroupShift + 2 == kMoveClassShift,
              "the key cells and the group fill the entry's bits before the class");
static_assert(GroupNone < 4 && GroupFive < 4 && GroupFour < 4 && GroupThree < 4,
              "the group of every listed code fits the entry's two group bits");

// The square of an item's key cell k (window cell k of its line); off the
// grid, perhaps, for an item itself moved onto a key cell.
constexpr Square keySquare(Move item, int k) {
    return moveSquare(item) + (k - kWindowCentre) * kDirectionStep[entryDirection(item)];
}
// Calls f(square) for each key square of an item, in increasing window order.
template <typename F>
void forEachKeySquare(Move item, F&& f) {
    for (std::uint32_t mask = entryKeyCells(item); mask != 0; mask &= mask - 1)
        f(keySquare(item, std::countr_zero(mask)));
}

// Whether the list holds a five or a four (group 1 or 2) on the square.
bool hasFiveOrFourOn(const ThreatList& list, Square sq);
// Whether the opponent, whose list is given, has a five or a four on one of
// the completion squares of the four entry (none when it has no key cells).
bool isRefutedFour(const ThreatList& opponentList, Move fourEntry);

// Output capacities. genAttacks emits at most one whole threat list and
// genQuiet at most one item per square. genForcing is largest in its
// four-three answer. The answer list holds every opponent entry of a
// four-three square with its key cells (at most the ten window cells beside
// the centre). Every class-7 square of the opponent has exactly one four,
// with one key cell (two under caro, where a stone on a free end can stop a
// five too); its entry and the items moved onto those cells each walk from
// every key square in four directions, at most 8 items per walk: at most
// 3 x 2 x 4 x 8 = 192 items per class-7 square, at most kMaxStones of them.
// The own list is emitted once more as bare squares. Every other stage
// emits less: at most the two lists with their key cells plus the
// neighbourhood scan.
inline constexpr int kMaxAttackMoves = kThreatListCapacity;
inline constexpr int kMaxQuietMoves = kMaxStones;
inline constexpr int kMaxEntryKeyCells = kWindowCells - 1;
inline constexpr int kMaxForcingMoves =
    (1 + kMaxEntryKeyCells) * kThreatListCapacity + kThreatListCapacity + 192 * kMaxStones;
inline constexpr int kMaxKeySquares = 11;

// Forced moves: own five, block five (under caro also on the ends that
// would block it at both), own winning four, block winning four,
// own four-three, answers to a four-three, own double three, answers to a
// double three; stops after the first stage that emits anything.
ScoredMove* genForcing(const Position& pos, ScoredMove* out);
// Own fives, else own winning fours, else own four-threes that the opponent
// cannot refute with a four, else the whole own threat list.
ScoredMove* genAttacks(const Position& pos, ScoredMove* out);
// Empty squares near the stones where the mover has at most a three-combo;
// the centre on an empty board.
ScoredMove* genQuiet(const Position& pos, ScoredMove* out);
// The item moved onto each of its key cells, in increasing window order.
ScoredMove* expandKeySquares(Move item, ScoredMove* out);

template <Color Mover>
ScoredMove* genForcing(const Position& pos, ScoredMove* out);
template <Color Mover>
ScoredMove* genAttacks(const Position& pos, ScoredMove* out);
template <Color Mover>
ScoredMove* genQuiet(const Position& pos, ScoredMove* out);

}  // namespace morrow
