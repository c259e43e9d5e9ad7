// Renju's forbidden points: the squares where a black stone would make an
// overline, a double four or a double three. Overlines and two fours in one
// line are shapes of black's renju pattern codes, so the cell-class table
// gives them ClassForbidden. Fours in two lines and threes in two lines are
// combinations of codes; for those squares (the candidates) the check below
// decides, after every move, what the square's class is: ClassForbidden, or,
// when a three is no real three, the class of the codes with that three read
// as a closed three. A three is real when black can make a straight four of
// it on a point that is itself not forbidden, with the stone on the board: a
// recursive test, made only for candidates with two threes.
#pragma once

#include "board/position.h"
#include "board/types.h"

namespace morrow {

// After a move under renju (the top state is the move's): carries black's
// candidates forward from the previous state, updates them for the squares
// the move changed, and brings every candidate's class up to date,
// recording the changes for undo.
void refreshForbiddenPoints(Position& pos);

// Before undoing a move under renju: gives back the classes its check changed.
void undoForbiddenChanges(Position& pos);

// A push that places no stone (a null move) keeps the candidates and changes no class.
void carryForbiddenCandidates(Position& pos);

// Whether the colour may not play on the square: only renju's black has
// forbidden points. The rule is asked first, so that the other rules, where
// the answer is always no, leave the square's class unread.
inline bool isForbiddenPoint(const Position& pos, Square sq, Color c) {
    return pos.rule == Rule::Renju && cellClassOf(pos, sq, c) == ClassForbidden;
}

}  // namespace morrow
