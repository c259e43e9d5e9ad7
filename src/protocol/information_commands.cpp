// Commands that report on the engine or change what the next search reports:
// YXSHOWFORBID, YXNBEST and YXSHOWINFO (EVAL is accepted and does nothing).
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "board/cell_class.h"
#include "board/threat_generators.h"
#include "protocol/game_controller.h"
#include "protocol/output.h"
#include "protocol/parsing.h"
#include "protocol/info_command.h"
#include "search/search_engine.h"

namespace morrow {

namespace {

void appendTwoDigits(std::string& text, int n) {
    text += static_cast<char>('0' + n / 10 % 10);
    text += static_cast<char>('0' + n % 10);
}

}  // namespace

// The forbidden points of the player who has black, from that colour's
// threat list, each square once in ascending order.
void GameController::showForbidden() {
    const Color black = moveColor(position->blackColor);
    const PlyState& state = currentState(*position);
    std::set<Square> squares;
    if (black == Color::X || black == Color::O) {
        const int side = sideIndex(black);
        if (state.classCount[side][ClassForbidden] != 0) {
            const ThreatList& threats = state.threats[side];
            for (std::uint64_t i = 0; i < threats.count; ++i)
                if (entryClass(entryWithClass(*position, threats.entries[i], side)) == ClassForbidden) squares.insert(moveSquare(threats.entries[i]));
        }
    }
    std::string line = "FORBID ";
    for (const Square sq : squares) {
        appendTwoDigits(line, squareX(sq));
        appendTwoDigits(line, squareY(sq));
    }
    line += '.';
    sendLine(line);
}

// YXNBEST n: n best lines from now on; a bad count keeps the old one. The
// search starts either way.
void GameController::setBestCount(std::string_view argument) {
    const std::vector<std::int64_t> numbers = parseNumberList(argument, ",");
    // A count beyond 32 bits saturates: its low bits could be 0, and a search
    // of no lines never scores a move.
    if (numbers.size() == 1 && numbers.front() > 0)
        settings.multiPV = static_cast<std::uint32_t>(std::min<std::int64_t>(numbers.front(), UINT32_MAX));
    else
        sendLine("ERROR bad PV count");
    startSearch(false);
}

void GameController::showInfo() {
    sendLine("MESSAGE INFO MAX_THREAD_NUM ", kMaxSearchThreads);
    sendLine("MESSAGE INFO MAX_HASH_SIZE ", kMaxHashSizeLog2Kib);
}

}  // namespace morrow
