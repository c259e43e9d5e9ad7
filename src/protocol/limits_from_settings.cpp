#include "protocol/limits_from_settings.h"

#include <algorithm>

namespace morrow {

namespace {

// Taken in 64 bits: a setting near INT32_MIN must not wrap.
std::int32_t lessMargin(std::int32_t ms) {
    return static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{ms} - kClockMarginMs, 0));
}

}  // namespace

SearchLimits limitsFromSettings(const Settings& settings, int boardWidth, int boardHeight,
                                std::span<const Move> blockList, std::int64_t startTime) {
    SearchLimits limits;
    limits.excludedSquares.reserve(blockList.size());
    for (Move move : blockList) limits.excludedSquares.push_back(moveSquare(move));
    limits.increment = settings.timeIncrement;
    // The match time is read unsigned, so that lengths beyond 2^31 ms that
    // arrived as their low 32 bits keep their size.
    limits.matchReserve = static_cast<std::int32_t>(static_cast<std::uint32_t>(settings.matchTime) >> 10);
    limits.cellCount = boardWidth * boardHeight;
    limits.nodeLimit = settings.nodeLimit;
    limits.startTime = startTime;
    limits.multiPV = settings.multiPV;

    // A match clock runs once a time left was sent, unless the match has no
    // limit (TIMEOUT_MATCH 0) and the time left is 0 as well; a match length
    // sent without a time left is all left.
    const bool unlimitedMatch = settings.matchTimeSent && settings.matchTime == 0;
    const bool matchClock = settings.timeLeftSent ? !(unlimitedMatch && settings.timeLeft == 0)
                                                  : settings.matchTimeSent && !unlimitedMatch;
    if (!matchClock && !settings.turnTimeSent) {
        // No clock at all: an analysis bounded by the depth limit alone.
        limits.depthLimit = settings.depthLimit;
        return limits;
    }
    // Under the manager's clock the depth limit never applies: a move must
    // come in time however deep it would go. A clock that was not sent does
    // not bind; a time left of 10 ms or less leaves nothing to budget, which
    // makes the search answer at once.
    const std::int32_t matchLeft =
        settings.timeLeftSent ? settings.timeLeft
                              : static_cast<std::int32_t>(std::min<std::uint32_t>(
                                    static_cast<std::uint32_t>(settings.matchTime), kUnboundedClock));
    limits.timeLeft = matchClock ? lessMargin(matchLeft) : kUnboundedClock;
    limits.turnTime = settings.turnTimeSent ? lessMargin(settings.turnTime) : kUnboundedClock;
    return limits;
}

}  // namespace morrow
