// Hands out the moves of one search node in stages, best first, each square
// at most once: the transposition-table move, threat moves, the killer and
// the reply move, then quiet moves; or, in defence mode, the table move and
// the forcing defences. Moves are ordered by the worker's history tables and
// the square's positional bonus, and quiet moves also by the network's
// policy where the position has one.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/threat_generators.h"
#include "board/types.h"
#include "search/search_stack.h"

namespace morrow {

struct SearchWorker;

enum PickerStage : int {
    HashMove = 0,
    GenerateThreats = 1,
    PickThreats = 2,
    Killer = 3,
    Reply = 4,
    GenerateQuiets = 5,
    PickQuiets = 6,
    DefenceHashMove = 7,
    GenerateDefences = 8,
    PickDefences = 9,
};

// One entry per square of the largest board. A generated list that might be
// longer is generated into the worker's scratch list first.
inline constexpr int kPickerListCapacity = kMaxStones;

// Copies a generated list into a picker's list. A list longer than the
// picker's can only repeat squares, and a square is never handed out twice,
// so then the first item of every square is kept. Returns the items copied.
int copyGeneratedList(const ScoredMove* begin, const ScoredMove* end, ScoredMove* list);

// Whether m can be played by the side to move: colour bits of the mover, on
// the board, on an empty square that is not a forbidden point of the mover
// (renju's black). Remembered moves (table, killer, reply) can
// come from another line of play or, for the table, another board size.
bool isPlayableMove(const Position& pos, Move m);

// The opponent holds the highest class among winning four, five and an
// existing five (the side to move's classes counting only where the
// opponent has none): no quiet move can help the side to move.
bool threatCutoff(const Position& pos);

struct MovePicker {
    // Main kind, for the alpha-beta search on the worker's position: the
    // reply to the previous move and the killer of the node take part;
    // defenceMode runs the defence stages.
    MovePicker(SearchWorker& searchWorker, Move tableMove, SearchStackEntry* entry, bool defenceMode);
    // Defence kind, for the threat search: table move and forcing defences only.
    MovePicker(SearchWorker& searchWorker, Move tableMove, SearchStackEntry* entry);

    // The next move as stored (generated moves keep their upper bits), or 0
    // when the node has none left. skipQuietMoves ends the quiet stages.
    Move next(bool skipQuietMoves);

    SearchWorker& worker;  // its ordering tables score the moves; its scratch list takes long lists
    Position& pos;
    SearchStackEntry* ss;
    Move replyMove = 0;
    Move ttMove;
    Move killer = 0;
    const NetworkWeights* policy;  // the position's policy network, or null
    int stage;
    int current = 0;
    int end = 0;
    std::uint32_t seenRows[kMaxBoardSize];  // bit y of word x: square (x, y) handed out or marked
    ScoredMove list[kPickerListCapacity];

private:
    bool markSeen(Move m);  // sets the square's bit; returns whether it was already set
    void clearSeen();
    void scoreList();
    void scoreQuietsByPolicy();
    Move pickBest();
    Move takeRemembered(Move m);
};

}  // namespace morrow
