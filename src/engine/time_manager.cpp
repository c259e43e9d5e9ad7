/*
 * Budgets one move by supposing, for each number of moves up to movesToGo, that the game lasts
 * that long, and keeping the smallest optimum and maximum found. The time is shared out by a
 * weight that falls with the ply. initTime comes first: elapsed and quickMove read the start and
 * maximum it stores.
 */
#include "engine/time_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/time_parameters.h"

namespace morrow {

namespace {

// Share of the remaining time a move at this ply deserves. Never 0, so that
// the shares below never divide by zero.
double moveImportance(int ply) {
    return std::pow(1.0 + std::exp((ply - kImportanceCentrePly) / kImportanceWidthPlies), kImportanceExponent) +
           std::numeric_limits<double>::min();
}

// At the set-up ply the factor is 1 + 4/7, about 1.57; three stones later 1 + 1/7.
double setupBoost(int ply, int setupPly) {
    return ply < setupPly + kSetupBoostPlies ? 1.0 + (setupPly + kSetupBoostPlies - ply) / kSetupBoostDivisor : 1.0;
}

}  // namespace

std::int32_t TimeManager::elapsed() const {
    const std::int64_t ms = now() - startTime;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

bool TimeManager::quickMove(const SearchLimits& limits) const {
    return underTimeManagement(limits) && maximumTime <= kQuickMoveMaxMs;
}

void TimeManager::initTime(const SearchLimits& limits, int ply, int setupPly, bool ponderStart) {
    startTime = limits.startTime;
    // The turn limit acts as a cap alone; the loop shares out timeLeft.
    const std::int32_t base = std::min(limits.timeLeft, limits.turnTime);
    if (base <= 0) {
        optimumTime = maximumTime = 1;
        return;
    }
    // 64-bit from here on: a clock of 2^31 - 1 ms plus increments over up to
    // 200 hypothetical moves does not fit in 32 bits.
    std::int64_t optimum = base;
    std::int64_t maximum = base;
    if (base > 1) {
        const std::int64_t reserve = std::max(limits.matchReserve, kMinimumMoveReserveMs);
        // With 110 moves to go and no increment this holds back 100 x 2 = 200 ms; an increment of
        // 2 ms or more makes it 0.
        const std::int64_t tailReserve = std::max<std::int64_t>(limits.movesToGo - kReservedMoves, 0) *
                                         std::max<std::int64_t>(kLaterMoveOverheadMs - limits.increment, 0);
        const double thisMove = moveImportance(ply) * setupBoost(ply, setupPly);
        // Importance of the engine's own later moves, skipping the replies.
        double laterMoves = 0.0;
        for (std::int64_t i = 1; i <= limits.movesToGo; ++i) {
            const std::int64_t hypothetical =
                std::max<std::int64_t>(limits.timeLeft - tailReserve + (i - 1) * limits.increment -
                                           (std::min<std::int64_t>(i, kReservedMoves) + 1) * reserve,
                                       0);
            // The added 1 keeps both times at least 1 ms when the reserves use up the clock.
            std::int64_t optimumHere = hypothetical + 1;
            std::int64_t maximumHere = hypothetical + 1;
            if (i > 1) {
                laterMoves += moveImportance(ply + 2 * static_cast<int>(i - 1));
                const double share = thisMove / (thisMove + laterMoves);
                // With thisMove 1 and laterMoves 9 the first bound, 0.406, wins over 0.448; with
                // laterMoves 19 the second does, 0.278 against 0.373.
                const double stretchedShare =
                    std::min((thisMove + kMaximumLaterShare * laterMoves) / (thisMove + laterMoves),
                             kMaximumOwnWeight * thisMove / (kMaximumOwnWeight * thisMove + laterMoves));
                optimumHere = static_cast<std::int64_t>(share * static_cast<double>(hypothetical)) + 1;
                maximumHere = static_cast<std::int64_t>(stretchedShare * static_cast<double>(hypothetical)) + 1;
            }
            optimum = std::min(optimum, optimumHere);
            maximum = std::min(maximum, maximumHere);
        }
        // An optimum of 100 becomes 130, or 120 if that is the maximum.
        if (ponderStart) optimum = std::min(optimum * kPonderOptimumNumerator / kPonderOptimumDenominator, maximum);
    }
    // Neither value exceeds base, so the narrowing loses nothing.
    optimumTime = static_cast<std::int32_t>(optimum);
    maximumTime = static_cast<std::int32_t>(maximum);
}

}  // namespace morrow
