#include "engine/search_limits.h"

#include <algorithm>

namespace morrow {

SearchLimits searchLimits;

namespace {

// Answers must reach the manager before its clock runs out, so 10 ms are
// kept back. Taken in 64 bits: a setting near INT32_MIN must not wrap.
std::int32_t lessMargin(std::int32_t ms) {
    return static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{ms} - 10, 0));
}

}  // namespace

SearchLimits limitsFromSettings(const Settings& settings, int boardWidth, int boardHeight,
                                std::span<const Move> blockList, std::int64_t startTime) {
    SearchLimits limits;
    limits.excludedSquares.reserve(blockList.size());
    for (Move move : blockList) limits.excludedSquares.push_back(moveSquare(move));
    limits.timeLeft = lessMargin(settings.timeLeft);
    limits.increment = settings.timeIncrement;
    limits.depthLimit = limits.timeLeft != 0 ? 0 : settings.depthLimit;
    limits.turnTime = lessMargin(settings.turnTime);
    // The match time is read unsigned, so that lengths beyond 2^31 ms that
    // arrived as their low 32 bits keep their size.
    limits.matchReserve = static_cast<std::int32_t>(static_cast<std::uint32_t>(settings.matchTime) >> 10);
    limits.cellCount = boardWidth * boardHeight;
    limits.nodeLimit = settings.nodeLimit;
    limits.startTime = startTime;
    return limits;
}

}  // namespace morrow
