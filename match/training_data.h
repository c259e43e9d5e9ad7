// Positions for tuning the evaluation, taken from finished match games: one
// line per move the engines searched, with the position before the move,
// the mover's search score and the game's result for the mover. The format
// (tab-separated, after a "#" header line):
//
//   size  rule  stones  move  score  result
//
// size and rule as played (INFO RULE); stones: every stone on the board in
// the order played, black first, as x,y separated by blanks; move: the
// move the engine chose, x,y; score: its search score as printed (the
// engine's value / 4; "+M7" or "-M7" for a win or loss it proved, "?"
// when it printed none); result: 1 the mover won, 0 it lost, 0.5 a draw.
// Games lost by a fault (time, illegal move, crash) give no positions.
#pragma once

#include <ostream>

#include "match/game.h"

namespace morrow::match {

extern const char* const kTrainingDataHeader;

// Writes the positions of one finished game.
void writeTrainingPositions(std::ostream& out, const GameSettings& settings, const Opening& opening,
                            const GameResult& result);

}  // namespace morrow::match
