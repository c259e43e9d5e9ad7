// One game between two engine players, judged as a tournament manager
// judges it: the opening is handed to the side to move as a BOARD, the
// other side gets the whole board at its first move, then TURN by TURN;
// every move must be legal and within the clock, five wins by the rule, a
// full board is a draw, and a crash, an answer that is not a move or
// silence loses. POSIX.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "match/engine_player.h"

namespace morrow::match {

// How long the engines may think. With no clock, a node or depth limit
// bounds every move instead (INFO MAX_NODE, INFO MAX_DEPTH) and no time
// setting is sent.
struct TimeControl {
    int gameMs = 10000;      // each side's time for the whole game; 0 for none
    int moveMs = 1000;       // the time for one move
    int incrementMs = 0;     // added to a side's time left after each of its moves
    std::int64_t nodes = 0;  // with no clock: nodes per move
    int depth = 0;           // with no clock: search depth per move

    bool clocked() const { return nodes == 0 && depth == 0; }
};

// What a game is played under. The memory limit, the rule and the number of
// threads go to each engine right before its first move of every game, after
// START and the clock, as a tournament manager sends them: whatever the
// engine does with them (a table sized, tables built, threads made) falls on
// the clock of that move.
struct GameSettings {
    int size = 15;
    int rule = 1;
    TimeControl time;
    bool pondering = false;
    std::int64_t maxMemoryBytes = 367001600;  // INFO max_memory (350 MB); 0 sends none
    int threads = 0;                          // INFO thread_num; 0 sends none
    int toleranceMs = 100;  // a move this much past the turn limit is still in time (the match clock has none)
    int silenceMs = 10000;  // an engine still quiet this long after its time ran out has fallen silent

    // The time for an answer outside the clock (ABOUT, START): at least ten
    // seconds, since a process may be starting up.
    milliseconds setupTime() const { return milliseconds(std::max(silenceMs, 10000)); }
};

// Interrupted: the tool caught an interrupt while the game was played; the
// game is no result.
enum class GameEnd { Five, FullBoard, Time, Illegal, Crash, Silence, Garbage, Interrupted };
const char* gameEndWord(GameEnd end);

enum Colour { Black = 0, White = 1 };

struct GameResult {
    int winner = -1;  // Black or White; -1 for a draw
    GameEnd end = GameEnd::FullBoard;
    std::string detail;       // what the loser did wrong, for faults
    std::vector<Point> moves;  // the moves after the opening
    // For each of those moves the mover's score as its last search line gave
    // it (scoreWordOf: "12", "+M7"); empty when it printed none.
    std::vector<std::string> scores;
    std::array<std::int64_t, 2> thinkingMs{};  // each colour's time spent on its moves
    std::array<int, 2> moveCounts{};
    // The smallest margins over the moves: the turn limit minus the time
    // taken, and the time left on the mover's match clock minus the time
    // taken (INT64_MAX when there is no such clock).
    std::int64_t closestTurnMarginMs = INT64_MAX;
    std::int64_t closestClockMarginMs = INT64_MAX;
};

// Plays one game from the opening; players[Black] moves first in the
// opening (its stones are at the even indices). A player at fault is marked
// broken when its process can no longer be trusted.
GameResult playGame(const std::array<EnginePlayer*, 2>& players, const Opening& opening, const GameSettings& settings);

}  // namespace morrow::match
