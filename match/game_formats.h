// The games of a match in the formats other programs read: SGF (the Gomoku
// game type of the Smart Game Format, GM[4]) for board programs and game
// viewers, and PGN headers for the rating tools that read chess results.
#pragma once

#include <array>
#include <string>

#include "match/game.h"

namespace morrow::match {

// What the files say of one finished game.
struct GameFacts {
    int number = 1;          // the game's number in the match, from 1
    std::array<std::string, 2> players;  // [Black], [White]: the engines' names (their command lines)
    int size = 15;
    int rule = 1;            // INFO RULE
    std::string date;        // YYYY-MM-DD
    const Opening* opening = nullptr;  // the stones before the engines' moves, black first
    const GameResult* result = nullptr;
};

// One game tree on one line: the game's properties, then every stone as a
// move (the opening's first), black first, x then y as letters from a; RE is
// B+ or W+ for a five, B+T or W+T for a loss on time, B+F or W+F for any
// other fault, 0 for a draw.
std::string sgfGame(const GameFacts& game);

// The seven tags and a result of a PGN game, no moves; White and Black are
// the engines that played white and black ("1-0" is a win of white, the
// side that moved second).
std::string pgnGame(const GameFacts& game);

}  // namespace morrow::match
