// The text of the engine's comments on its search: scores and moves as the
// information lines show them, the information line itself, and the mood
// lines that compare the engine's evaluation between two of its moves.
#pragma once

#include <cstdint>
#include <string>

#include "board/position.h"
#include "board/types.h"
#include "search/search_listener.h"

namespace morrow {

// A proven score as "+M" or "-M" and the plies to the end of the game;
// any other score in quarters of the internal unit.
std::string formatValue(Value v);

// A move of a principal variation: "h8" (row letter, then the column counted
// from the right edge) under the extended protocol, else the colour
// character, the column letter and the row number ("Xh7"). A move on
// column or row 31 (none, or the pass) is the empty text.
std::string formatPvMove(const Position& pos, Move move, bool extendedProtocol);

// A node count as the information line shows it: exact up to 10000, then in
// thousands (k), millions (M) or billions (G), truncated.
std::string formatNodeCount(std::uint64_t nodes);

// The text after "MESSAGE " of the information line of a report on a
// search of a position of pos's size: one entry per reported line, entries
// after the first on lines of their own beginning "MESSAGE ". A line the
// report's iteration has not reached yet shows the previous iteration's
// depth and score; moves are named the extended protocol's way when asked.
std::string formatSearchInfo(const Position& pos, const SearchReport& report, bool extendedProtocol);

// How the engine's chosen score moved since its earlier moves; kept across
// moves and reset when a new game or board begins.
struct ScoreTrend {
    bool winAnnounced = false;      // a forced win was seen since the last mood line
    Value highestValue = -kValueInfinite;
    Value previousMoveValue = -kValueInfinite;
};

// Folds the chosen score of this move into the trend and returns the mood
// line it calls for, or the empty text.
std::string moodLine(ScoreTrend& trend, Value chosen);

// The square the engine answers with: the chosen move when it is an empty
// square of the game board, else the empty square nearest the centre (the
// search found nothing to play, for instance because every candidate is
// blocked). The chosen move as it is when the board is full.
Square replySquare(const Position& game, Move chosen);

}  // namespace morrow
