/*
 * Changes one Position on behalf of the protocol's commands and prints the refusal when a stone
 * cannot be placed or taken back. Coordinates and cell are tested before the board is touched, so
 * a refused stone leaves the position as it was. putSearchMove and readLocked share
 * searchMoveMutex; the other changes take no lock, so the caller must make sure that no reader
 * runs beside them.
 */
#include "protocol/game.h"

#include <string>
#include <string_view>

#include "protocol/output.h"

namespace morrow {

namespace {

bool isInside(const Position& pos, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < static_cast<std::int64_t>(pos.width) && y < static_cast<std::int64_t>(pos.height);
}

const char* cellText(std::uint32_t cell) {
    switch (cell) {
        case 0: return " .";
        case kColorBitsX: return " X";
        case kColorBitsO: return " O";
        default: return "||";
    }
}

// The position as DEBUG lines, shown when a stone is refused.
void sendBoardDump(const Position& pos, std::string_view header) {
    sendLine("DEBUG Board ", header, ", hash ", positionKey(pos));
    sendLine("DEBUG Dim ", pos.width, ", ", pos.height, ", Ply ", pos.stoneCount);
    sendLine("DEBUG        a b c d e f g h i j k l m n o p q r s t");
    sendLine("DEBUG        0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9");
    for (std::uint32_t y = 0; y < pos.height; ++y) {
        std::string cells;
        for (std::uint32_t x = 0; x < pos.width; ++x) {
            cells += cellText(cellAt(pos, makeSquare(static_cast<int>(x), static_cast<int>(y))));
        }
        sendLine("DEBUG Row ", y, " ", cells);
    }
}

}  // namespace

Game::Game(int size) : pos(std::make_unique<Position>()) { resetPosition(*pos, size); }

void Game::resize(int width, int height) {
    resetPosition(*pos, width, height);
    setupStones = 0;
}

void Game::restart() { rebuildPatternState(*pos); }

void Game::putStone(std::int64_t x, std::int64_t y, Move colorBits) {
    const bool inside = isInside(*pos, x, y);
    // Off the board sq is 0, which is also the number of square (0, 0), so inside has to be tested
    // before the cell is read.
    const Square sq = inside ? makeSquare(static_cast<int>(x), static_cast<int>(y)) : 0;
    if (inside && cellAt(*pos, sq) == 0) {
        if (pos->stoneCount == 0) setBlack(colorBits);
        makeMove(*pos, static_cast<Move>(sq) | colorBits);
        return;
    }
    if (!inside) {
        sendLine("DEBUG check move [", x, ",", y, "]");
    } else {
        sendLine("DEBUG make move [", x, ",", y, "] = ", cellAt(*pos, sq));
    }
    sendBoardDump(*pos, "CmdPut ERR");
    sendLine(colorBits == kColorBitsX ? "ERROR my move [" : "ERROR opponent's move [", x, ",", y, "]");
}

void Game::putSearchMove(Square square) {
    const std::lock_guard<std::mutex> lock(searchMoveMutex);
    putOwnStone(squareX(square), squareY(square));
}

void Game::takeBack(int x, int y, Move colorBits) {
    const bool inside = isInside(*pos, x, y);
    const Square sq = inside ? makeSquare(x, y) : 0;
    // Only the last stone played can be undone; naming any other stone
    // would leave the board and the move history out of step.
    const bool isLastStone = inside && cellAt(*pos, sq) != 0 && pos->stoneCount > 0 &&
                             moveSquare(historyMove(*pos, pos->stoneCount - 1)) == sq;
    if (!isLastStone) {
        sendLine("ERROR takeback move [", x, ",", y, "]");
        return;
    }
    // Has to be read before undoMove changes it: if O was to move, O is to move again once the X
    // stone is gone.
    const Color mover = sideToMove(*pos);
    undoMove(*pos, sq);
    if (colorBits == kColorBitsX) {
        // undoMove handed the move to the other side; TAKEBACK leaves it as it was.
        setSideToMove(*pos, mover);
        sendLine("OK");
    }
}

bool Game::playRule(Rule rule) {
    // A repeated rule returns here, so changeRule runs only for a real change and the caller can
    // tell the two apart.
    if (pos->rule == rule) return false;
    changeRule(*pos, rule);
    return true;
}

void Game::unblock(Move square) {
    std::erase_if(blockList, [square](Move entry) { return (entry & kPlainMoveMask) == square; });
}

// The callback runs with the mutex held, so it must not call readLocked or putSearchMove on the
// same game: std::mutex is not recursive. The reference is protected only until the callback
// returns.
void Game::readLocked(const std::function<void(const Position&)>& read) const {
    const std::lock_guard<std::mutex> lock(searchMoveMutex);
    read(*pos);
}

}  // namespace morrow
