// A match between two engines: the games played in parallel, each pair of
// engine processes started fresh for the match and kept for many games (or
// as many as asked), the running score shown game by game, every game
// saved, and the totals and statistics printed at the end. POSIX.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "match/game.h"
#include "match/match_statistics.h"

namespace morrow::match {

struct MatchSettings {
    std::array<std::string, 2> engines;  // the first and the second engine's command lines
    std::vector<Opening> openings;
    GameSettings game;
    int games = 0;        // game 2k and 2k + 1 play opening k with the colours swapped
    int concurrency = 1;  // games played at once, each by a pair of processes of its own
    int gamesPerProcess = 0;  // an engine process is started anew after this many games; 0 for never
    std::optional<SprtSettings> sprt;
    std::string recordPath;  // where every game is saved; empty for nowhere
    std::string dataPath;    // where the games' positions go as training data; empty for nowhere
    std::string sgfPath;     // where every game goes as SGF; empty for nowhere
    std::string pgnPath;     // where every game's result goes as PGN, for rating tools; empty for nowhere
};

// Plays the match and prints its progress and summary on standard output.
// Returns 0, or 2 when an engine cannot be started at all.
int runMatch(const MatchSettings& settings);

}  // namespace morrow::match
