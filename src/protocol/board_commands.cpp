// The commands that create, fill and change the game position, and the
// block list of squares the root search leaves out.
#include <algorithm>
#include <string>

#include "protocol/game_controller.h"
#include "protocol/output.h"

namespace morrow {

namespace {

bool isBoardSize(std::int64_t n) { return n >= kMinBoardSize && n <= kMaxBoardSize; }

// The coordinates are compared as 64-bit numbers, before any cast to int, so a value too large for
// an int is refused instead of wrapping onto the board.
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

// The limits are boardWidth and boardHeight, so resizeBoard has to keep them equal to the size of
// the position. The error is already printed when nothing comes back; callers just skip the stone.
std::optional<Coordinates> GameController::coordinatesOrError(std::string_view argument) {
    const std::optional<Coordinates> coordinates = parseCoordinates(argument, boardWidth, boardHeight);
    if (!coordinates) sendLine("ERROR bad coordinates");
    return coordinates;
}

// The stored size and the position change together, and the count of set-up stones returns to zero
// with them. blockList is not touched here.
void GameController::resizeBoard(int width, int height) {
    boardWidth = width;
    boardHeight = height;
    resetPosition(*position, width, height);
    setupStoneCount = 0;
    sendLine("OK");
}

// In the extended protocol blanks separate numbers too: "15 20" asks for height 15 and width 20,
// while "15" alone asks for a square board. A refused size leaves the old board standing, but the
// score trend is reset all the same.
void GameController::start(std::string_view argument) {
    const std::vector<std::int64_t> sizes = parseNumberList(argument, extendedProtocol ? " ," : ",");
    if (sizes.size() == 1 && isBoardSize(sizes[0])) {
        resizeBoard(static_cast<int>(sizes[0]), static_cast<int>(sizes[0]));
    } else if (extendedProtocol && sizes.size() == 2 && isBoardSize(sizes[0]) && isBoardSize(sizes[1])) {
        // "START height width": the second number is the width.
        resizeBoard(static_cast<int>(sizes[1]), static_cast<int>(sizes[0]));
    } else {
        sendLine("ERROR size of the board");
    }
    resetScoreTrend();
}

// Width comes first here, the reverse of the pair START takes: "15,20" asks for width 15 and
// height 20.
void GameController::rectStart(std::string_view argument) {
    const std::vector<std::int64_t> sizes = parseNumberList(argument, ",");
    if (sizes.size() == 2 && isBoardSize(sizes[0]) && isBoardSize(sizes[1])) {
        resizeBoard(static_cast<int>(sizes[0]), static_cast<int>(sizes[1]));
    } else {
        sendLine("ERROR size of the board");
    }
    resetScoreTrend();
}

void GameController::restart() {
    rebuildPatternState(*position);
    resetScoreTrend();
    sendLine("OK");
}

void GameController::begin() {
    setBlack(kColorBitsX);
    resetScoreTrend();
    startSearch(false);
}

// The search starts even after bad coordinates or a refused stone, and then works on the board
// without that stone.
void GameController::turn(std::string_view argument) {
    if (const std::optional<Coordinates> move = coordinatesOrError(argument)) putOpponentStone(move->x, move->y);
    startSearch(false);
}

void GameController::play(std::string_view argument) {
    if (const std::optional<Coordinates> move = coordinatesOrError(argument)) putOwnStone(move->x, move->y);
}

void GameController::takeBackCommand(std::string_view argument) {
    if (const std::optional<Coordinates> move = coordinatesOrError(argument)) takeBack(move->x, move->y, kColorBitsX);
}

void GameController::board() {
    readStoneList();
    resetScoreTrend();
    startSearch(false);
}

// The widening comes last because its rectangle is taken from the stones just read. Unlike board,
// this starts no search.
void GameController::yxBoard() {
    readStoneList();
    resetScoreTrend();
    widenNearMaskToStones(*position);
}

void GameController::ponder(std::string_view argument) {
    if (const std::optional<Coordinates> reply = coordinatesOrError(argument))
        startPonderSearch(makeSquare(reply->x, reply->y));
}

void GameController::startPonderSearch(Square expectedReply) {
    // An occupied square ends the request silently. Without this test putStone would print a
    // refusal, and the search would run on a board that lacks the expected reply.
    if (cellAt(*position, expectedReply) != 0) return;
    predictedReply = makeMoveWord(expectedReply, Color::O);
    putOpponentStone(squareX(expectedReply), squareY(expectedReply));
    startSearch(true);
}

void GameController::putOwnStone(std::int64_t x, std::int64_t y) { putStone(x, y, kColorBitsX); }

void GameController::putSearchMove(Square square) {
    // The lock covers the whole placement, so a reader that holds the same mutex sees the position
    // before or after the move, never in between.
    const std::lock_guard<std::mutex> lock(searchMoveMutex);
    putOwnStone(squareX(square), squareY(square));
}

void GameController::putOpponentStone(std::int64_t x, std::int64_t y) { putStone(x, y, kColorBitsO); }

void GameController::putStone(std::int64_t x, std::int64_t y, Move colorBits) {
    const Position& pos = *position;
    const bool inside = isInside(pos, x, y);
    const Square sq = inside ? makeSquare(static_cast<int>(x), static_cast<int>(y)) : 0;
    if (inside && cellAt(pos, sq) == 0) {
        // The first stone of a game is black's, whoever sends it.
        if (pos.stoneCount == 0) setBlack(colorBits);
        // The move word joins the square and the colour bits: 7,7 gives 7 * 32 + 7 = 231, with the
        // colour ORed on top. Black has to be named before this call, while stoneCount is still 0.
        makeMove(*position, static_cast<Move>(sq) | colorBits);
        return;
    }
    if (!inside) {
        sendLine("DEBUG check move [", x, ",", y, "]");
    } else {
        sendLine("DEBUG make move [", x, ",", y, "] = ", cellAt(pos, sq));
    }
    sendBoardDump(pos, "CmdPut ERR");
    sendLine(colorBits == kColorBitsX ? "ERROR my move [" : "ERROR opponent's move [", x, ",", y, "]");
}

// An empty game has no history entry at stoneCount - 1, so the count is tested before the history
// is read. A refusal changes nothing on the board; with O's colour bits a successful undo prints
// nothing.
void GameController::takeBack(int x, int y, Move colorBits) {
    Position& pos = *position;
    const bool inside = isInside(pos, x, y);
    const Square sq = inside ? makeSquare(x, y) : 0;
    // Only the last stone played can be undone; naming any other stone
    // would leave the board and the move history out of step.
    const bool isLastStone =
        inside && cellAt(pos, sq) != 0 && pos.stoneCount > 0 && moveSquare(historyMove(pos, pos.stoneCount - 1)) == sq;
    if (!isLastStone) {
        sendLine("ERROR takeback move [", x, ",", y, "]");
        return;
    }
    const Color mover = sideToMove(pos);
    undoMove(pos, sq);
    if (colorBits == kColorBitsX) {
        // undoMove handed the move to the other side; TAKEBACK leaves it as it was.
        setSideToMove(pos, mover);
        sendLine("OK");
    }
}

void GameController::readStoneList() {
    bool anyStone = false;
    const ListEnd end = readNumberLines(3, "BOARD", [&](std::span<const std::int64_t> stone) {
        const std::int64_t who = stone[2];
        if (who != 1 && who != 2) return false;  // the rest stays queued as commands
        const Move colorBits = who == 1 ? kColorBitsX : kColorBitsO;
        // putStone names black only on an empty board; this call also covers a list that arrives
        // while stones are still there. The first listed stone decides, even if putStone then
        // refuses it.
        if (!anyStone) setBlack(colorBits);
        anyStone = true;
        putStone(stone[0], stone[1], colorBits);
        return true;
    });
    if (end == ListEnd::Done && !anyStone) {
        setBlack(kColorBitsX);
        setupStoneCount = position->stoneCount;
    }
    if (end == ListEnd::BadLine) setupStoneCount = position->stoneCount;
}

void GameController::readBlockList(bool remove) {
    readNumberLines(2, "YXBLOCK", [&](std::span<const std::int64_t> pair) {
        // A pair outside the 32 x 32 grid names no square; its x * 32 + y
        // would alias another square, so it is left out.
        const std::int64_t x = pair[0];
        const std::int64_t y = pair[1];
        // For example 0,35 would become 35, the same number as 1,3. Returning true skips just this
        // pair and reads on. The limit is the grid, so a square beyond a smaller board still
        // passes.
        if (x < 0 || x >= kGridStride || y < 0 || y >= kGridStride) return true;
        const Move square = static_cast<Move>(makeSquare(static_cast<int>(x), static_cast<int>(y)));
        if (remove) {
            // Squares are added without a check for duplicates, so every copy has to go; the mask
            // drops any further bits of an entry before the comparison.
            std::erase_if(blockList, [square](Move entry) { return (entry & kPlainMoveMask) == square; });
        } else {
            blockList.push_back(square);
        }
        return true;
    });
}

// The opponent's stones come first, third and fifth: the first listed stone
// makes the opponent black, and an empty list (the engine is to open)
// makes the engine black.
void GameController::swap2Board() {
    int stonesRead = 0;
    const ListEnd end = readNumberLines(2, "SWAP2BOARD", [&](std::span<const std::int64_t> stone) {
        if (stonesRead == 0) setBlack(kColorBitsO);
        ++stonesRead;
        // The colour follows the stones on the board, not the lines read: counts 0, 2 and 4 give
        // O, counts 1 and 3 give X. A refused stone leaves the count alone, so the next line gets
        // the same colour.
        if (position->stoneCount % 2 == 1) {
            putOwnStone(stone[0], stone[1]);
        } else {
            putOpponentStone(stone[0], stone[1]);
        }
        return true;
    });
    if (end == ListEnd::Done && stonesRead == 0) setBlack(kColorBitsX);
    if (end == ListEnd::BadLine || (end == ListEnd::Done && stonesRead == 0)) setupStoneCount = position->stoneCount;
    const Swap2Request request = swap2.afterBoard(end == ListEnd::Done, stonesRead);
    resetScoreTrend();
    if (request == Swap2Request::Open) sendLine(Swap2Flow::proposedOpening(boardWidth, boardHeight));
    if (request != Swap2Request::DecideOnThree && request != Swap2Request::DecideOnFive) return;
    const Swap2Decision decision = Swap2Flow::decide(engine, *position, settings, request, commandTime);
    if (decision.swap) {
        sendLine("SWAP");
        return;
    }
    const Square sq = moveSquare(decision.move);
    // The chosen move is placed as X before it is printed, so the board already holds it when the
    // manager replies.
    putOwnStone(squareX(sq), squareY(sq));
    sendLine(squareX(sq), ",", squareY(sq));
}

}  // namespace morrow
