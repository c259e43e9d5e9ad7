// The game as the manager's commands make it: the position on the board of
// the last START (the engine's stones X, the opponent's O: the manager's 1
// and 2 of BOARD, whichever of them is black), the stones on the board when
// it was last set up, and the squares the search leaves out (YXBLOCK).
//
// A search reads the position while it runs. The one change that may meet a
// reader then, the search's own move, and the commands let through while the
// engine thinks that read the position take its lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "board/position.h"
#include "board/types.h"

namespace morrow {

class Game {
public:
    // An empty size x size board.
    explicit Game(int size);

    const Position& position() const { return *pos; }
    int width() const { return static_cast<int>(pos->width); }
    int height() const { return static_cast<int>(pos->height); }

    // START, RECTSTART: an empty board of that size.
    void resize(int width, int height);
    // RESTART: the board emptied, its size kept.
    void restart();

    // Places a stone of the given colour (colour bits) when the square is on
    // the board and empty; otherwise prints the diagnostics, the board dump
    // and the refusal. The first stone of a game is black's, whoever sends it.
    void putStone(std::int64_t x, std::int64_t y, Move colorBits);
    void putOwnStone(std::int64_t x, std::int64_t y) { putStone(x, y, kColorBitsX); }
    void putOpponentStone(std::int64_t x, std::int64_t y) { putStone(x, y, kColorBitsO); }
    // The search's move, placed under the lock.
    void putSearchMove(Square square);
    // Takes back the last stone when it lies on (x, y), else prints the
    // refusal. Taking back the engine's own stone (TAKEBACK) leaves the side
    // to move as it was and answers OK.
    void takeBack(int x, int y, Move colorBits);

    // Names the side that moved first (its colour bits); under renju the
    // stones are read again by the tables of that colour of black.
    void setBlack(std::uint32_t colorBits) { setBlackColor(*pos, colorBits); }
    // The game goes on under another rule; false when it plays it already.
    bool playRule(Rule rule);
    // YXBOARD: every square between the stones counts as near them.
    void widenNearMask() { widenNearMaskToStones(*pos); }

    // The board counts as set up from now on (BOARD, SWAP2BOARD): the time
    // budget favours the first moves after a set-up.
    void markSetUp() { setupStones = pos->stoneCount; }
    std::uint64_t setupStoneCount() const { return setupStones; }

    // The squares the root search leaves out.
    void block(Move square) { blockList.push_back(square); }
    void unblock(Move square);
    void clearBlocks() { blockList.clear(); }
    std::span<const Move> blockedSquares() const { return blockList; }

    // Runs read on the position while no search move is placed.
    void readLocked(const std::function<void(const Position&)>& read) const;

private:
    std::unique_ptr<Position> pos;
    mutable std::mutex searchMoveMutex;  // held while the search's move is placed and while a reader reads
    std::uint64_t setupStones = 0;
    std::vector<Move> blockList;
};

}  // namespace morrow
