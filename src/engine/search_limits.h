// What bounds one search: the clock settings turned into milliseconds with
// their safety margins, and the depth, node, move-time and win limits; and
// how many best lines it searches. Plain data: whoever starts a search
// fills it.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "board/types.h"

namespace morrow {

struct SearchLimits {
    std::vector<Move> searchMoves;        // when not empty, only these root moves are searched
    std::vector<Square> excludedSquares;  // root moves on these squares are not searched
    std::int32_t timeLeft = 0;            // ms on the engine's match clock, less a margin
    std::int32_t increment = 0;           // ms added per move
    std::int32_t movesToGo = 0;           // moves still expected from the engine
    std::int32_t depthLimit = 0;          // 0 = none
    std::int32_t moveTime = 0;            // fixed ms per move, 0 = none
    std::int32_t turnTime = 0;            // hard ms limit for this move, less a margin
    std::int32_t matchReserve = 0;        // ms kept back per move from the match length
    std::int32_t cellCount = 0;           // width x height of the board
    std::int64_t nodeLimit = 0;           // 0 = none
    std::int32_t winInMoves = 0;          // stop once a win in this many moves is proven, 0 = none
    std::int32_t infinite = 0;            // search until a command stops it; never changed mid-search
    std::int64_t startTime = 0;           // clock reading when the search was requested
    std::int32_t setupStoneCount = 0;     // stones on the board when the game's position was last set up
    unsigned multiPV = 1;                 // best lines searched and reported (MultiPV), at least 1
};

// Answers must reach the manager before its clock runs out: every clock the
// search keeps to is this much shorter than the manager's.
inline constexpr std::int32_t kClockMarginMs = 10;

// Without a move-time, depth, win, node or infinite limit the search is
// bounded by the clock alone.
constexpr bool underTimeManagement(const SearchLimits& limits) {
    return limits.moveTime == 0 && limits.depthLimit == 0 && limits.winInMoves == 0 && limits.infinite == 0 &&
           limits.nodeLimit == 0;
}

// Moves the engine still expects to play: half the free cells, at least 1.
constexpr std::int32_t movesToGoFor(std::int32_t cellCount, std::int32_t stoneCount) {
    const std::int32_t freeCells = cellCount - stoneCount;
    return freeCells > 3 ? freeCells >> 1 : 1;
}

// The time limit of a clock the manager has not set.
inline constexpr std::int32_t kUnboundedClock = std::numeric_limits<std::int32_t>::max();

}  // namespace morrow
