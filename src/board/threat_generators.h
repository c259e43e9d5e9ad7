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

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

namespace morrow {

struct ScoredMove {
    Move move;
    std::int32_t score;
};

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

// Whether the list holds a five or a four (group 1 or 2) on the square.
bool hasFiveOrFourOn(const ThreatList& list, Square sq);
// Whether the opponent, whose list is given, has a five or a four on one of
// the completion squares of the four entry (none when it has no key cells).
bool isRefutedFour(const ThreatList& opponentList, Move fourEntry);

// Output capacities. genAttacks emits at most one whole threat list and
// genQuiet at most one item per square. genForcing is largest in its
// four-three answer: every class-7 square of the opponent has exactly one four
// (one key cell), which puts two group-2 items into the answer list and walks
// from two squares in four directions, at most 8 items per walk: 64 items per
// class-7 square, at most kMaxStones of them. The answer list itself holds at
// most four items per opponent entry (an entry and its at most three key
// cells), and the own list is emitted once more as bare squares. Every other
// stage emits less: at most the two lists with their key cells plus the
// neighbourhood scan.
inline constexpr int kMaxAttackMoves = kThreatListCapacity;
inline constexpr int kMaxQuietMoves = kMaxStones;
inline constexpr int kMaxForcingMoves = 4 * kThreatListCapacity + kThreatListCapacity + 64 * kMaxStones;
inline constexpr int kMaxKeySquares = 11;

// Forced moves: own five, block five, own winning four, block winning four,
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
