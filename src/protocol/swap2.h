// The Swap2 opening as the engine takes part in it: the stage each
// SWAP2BOARD moves it to, the stones it proposes when asked to open, and the
// searches behind its choice between swapping colours and playing on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/position.h"
#include "engine/search_limits.h"
#include "protocol/parsing.h"
#include "protocol/settings.h"
#include "search/search_engine.h"

namespace morrow {

// The openings the engine proposes, one picked at random.
inline constexpr std::array<std::string_view, 3> kProposedOpenings = {"h1h15i1", "g3h3i3", "h8h5h3"};

// The stones of an opening written as letter-number pairs: the letter (either
// case) is the row y (a = 0), the one- or two-digit number k after it the
// column x = width - k. The list ends at the first character that is not a
// letter and at the first stone that does not fit the width x height board.
std::vector<Coordinates> openingStones(std::string_view text, int width, int height);

// Limits of each of the plies + 1 searches of one decision: an equal share of
// the turn time and the match clock's time left, both less kClockMarginMs;
// the clock starts at the command's arrival; nothing else. Without a match
// clock (no match time and no time left) the share of the turn time stands
// for the time left too, so that the turn time alone bounds the decision.
SearchLimits decisionLimits(const Settings& settings, int plies, std::int64_t arrival);

// The share of the turn time each of the plies + 1 searches of a decision gets.
std::int32_t decisionShareMs(const Settings& settings, int plies);

struct LineVerdict {
    Value score;  // of the position plies moves on, for the side to move now
    Move move;    // the best move in the position itself; kNoMove when there is none
};

// Whether the manager has let the engine go, so that a decision must end now.
using DecisionCut = std::function<bool()>;

// Plays the line of best moves from a private copy of the game, searching
// each position on the engine and exchanging the colours after every move,
// so that the side to move is always the same colour; judges the position
// reached after the given number of moves. A line that ends early because
// the side to move has no move is judged where it ends. Search j's clock
// starts j shares after limits.startTime, so that the line ends within
// plies + 1 shares of it however long each search took. Once cut() holds
// (the engine's stop is raised when it comes to hold), the search running
// ends and the line is judged where it stands: on the last search that
// finished an iteration, the first search's move being the move in any case.
LineVerdict evaluateLine(SearchEngine& engine, const Position& game, const SearchLimits& limits, std::int32_t shareMs,
                         int plies, const DecisionCut& cut);

// What a SWAP2BOARD asks of the engine.
enum class Swap2Request {
    Open,           // propose the three opening stones
    DecideOnThree,  // swap, or play on the three stones shown
    DecideOnFive,   // swap, or play on the five stones shown after three
    Nothing,
};

// SWAP, or the engine's move on the opening shown.
struct Swap2Decision {
    bool swap;
    Move move;  // when not swapping
};

// The stage machine of one process: asked to open or shown three stones
// only as the first SWAP2BOARD, shown five only right after three; every
// other list asks for nothing, and so does every list after that. The
// stage lives across START, which a manager may send between the steps.
class Swap2Flow {
public:
    // The request of a SWAP2BOARD whose list ended at its DONE (listDone)
    // after stonesRead stones; a list that did not end there asks for
    // nothing and ends the flow.
    Swap2Request afterBoard(bool listDone, int stonesRead);

    // The proposal: one of kProposedOpenings, picked at random, as the line
    // of x,y stones on a width x height board.
    static std::string proposedOpening(int width, int height);

    // Judges the line of best moves from the game on the engine: the answer
    // to a request to decide on three or five stones, made within the turn
    // time from the command's arrival, or sooner once cut() holds.
    static Swap2Decision decide(SearchEngine& engine, const Position& game, const Settings& settings,
                                Swap2Request request, std::int64_t arrival, const DecisionCut& cut);

private:
    enum class Stage {
        NotBegun,  // before the first SWAP2BOARD
        AskedToOpen,
        ShownThree,
        ShownFive,
        Over,  // nothing more is asked
    };
    Stage stage = Stage::NotBegun;
};

}  // namespace morrow
