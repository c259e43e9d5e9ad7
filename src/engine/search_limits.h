// What bounds one search: the clock settings turned into milliseconds with
// their safety margins, and the depth, node, move-time and win limits.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "board/types.h"
#include "protocol/settings.h"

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
};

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

// Limits of a normal or ponder search started from the manager's settings:
// 10 ms margins on both clocks, the match length as a per-move reserve of
// 1/1024. When the manager has sent any clock, the search runs under time
// management and a clock it did not send is unbounded; only when it has
// sent none does the depth limit govern. Squares in the block list are kept
// out of the root search.
SearchLimits limitsFromSettings(const Settings& settings, int boardWidth, int boardHeight,
                                std::span<const Move> blockList, std::int64_t startTime);

extern SearchLimits searchLimits;

}  // namespace morrow
