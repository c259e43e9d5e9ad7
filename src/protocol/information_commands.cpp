/*
 * Answers two queries from state kept elsewhere. forbiddenPointsLine reads the current ply's
 * threat list without changing the position and returns its text, while sendEngineInfo prints its
 * lines itself.
 */
#include "protocol/information_commands.h"

#include <cstdint>
#include <set>

#include "board/cell_class.h"
#include "board/evaluation_description.h"
#include "board/threat_generators.h"
#include "protocol/info_command.h"
#include "protocol/output.h"
#include "search/search_engine.h"

namespace morrow {

namespace {

// Pads with a zero, 7 giving "07", so the coordinates need no separator.
void appendTwoDigits(std::string& text, int n) {
    text += static_cast<char>('0' + n / 10 % 10);
    text += static_cast<char>('0' + n % 10);
}

}  // namespace

// The points come from black's threat list.
std::string forbiddenPointsLine(const Position& game) {
    const Color black = moveColor(game.blackColor);
    const PlyState& state = currentState(game);
    std::set<Square> squares;
    // The side indexes the arrays below, so a value that is neither player's colour must not get
    // there and leaves the set empty.
    if (black == Color::X || black == Color::O) {
        const int side = sideIndex(black);
        if (state.classCount[side][ClassForbidden] != 0) {
            const ThreatList& threats = state.threats[side];
            // The class is taken from entryWithClass, not from the entry as listed. The set drops
            // repeated squares and sorts them.
            for (std::uint64_t i = 0; i < threats.count; ++i)
                if (entryClass(entryWithClass(game, threats.entries[i], side)) == ClassForbidden)
                    squares.insert(moveSquare(threats.entries[i]));
        }
    }
    std::string line = "FORBID ";
    for (const Square sq : squares) {
        appendTwoDigits(line, squareX(sq));
        appendTwoDigits(line, squareY(sq));
    }
    // With no points the line is "FORBID ."; the single point 7,7 gives "FORBID 0707.".
    line += '.';
    return line;
}

void sendEngineInfo(const NetworkUse& evaluation) {
    sendLine("MESSAGE INFO MAX_THREAD_NUM ", kMaxSearchThreads);
    // Sends the exponent 26, the same limit hashSizeBudgetBytes clamps to.
    sendLine("MESSAGE INFO MAX_HASH_SIZE ", kMaxHashSizeLog2Kib);
    sendLine("MESSAGE INFO EVALUATION ", describeEvaluation(evaluation));
}

}  // namespace morrow
