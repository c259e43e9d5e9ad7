#include "engine/time_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace morrow {

TimeManager timeManager;

namespace {

// Share of the remaining time a move at this ply deserves: flat through the
// opening and middle game, falling off after about 65 stones. Never 0, so
// that the shares below never divide by zero.
double moveImportance(int ply) {
    return std::pow(1.0 + std::exp((ply - 64.5) / 6.85), -0.171) + std::numeric_limits<double>::min();
}

// The first stones after a board set-up lack the history that usually
// precedes them, so they get up to 4/7 more weight.
double setupBoost(int ply, int setupPly) { return ply < setupPly + 4 ? 1.0 + (setupPly + 4 - ply) / 7.0 : 1.0; }

void requestStop(std::atomic<bool>& flag) { flag.exchange(true); }

// Later moves each keep a reserve back for the overhead of a move, but no more
// than this many of them: a reserve for every move the board still holds took
// a second or more of a short game's clock, and with less than that left the
// engine played in a millisecond.
constexpr std::int64_t kReservedMoves = 10;

}  // namespace

std::int32_t TimeManager::elapsed() const {
    const std::int64_t ms = now() - startTime;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

void TimeManager::initTime(const SearchLimits& limits, int ply, int setupPly, bool ponderStart) {
    startTime = limits.startTime;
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
        const std::int64_t reserve = std::max(limits.matchReserve, 10);
        const double thisMove = moveImportance(ply) * setupBoost(ply, setupPly);
        // Importance of the engine's own later moves, skipping the replies.
        double laterMoves = 0.0;
        for (std::int64_t i = 1; i <= limits.movesToGo; ++i) {
            const std::int64_t hypothetical = std::max<std::int64_t>(
                limits.timeLeft + (i - 1) * limits.increment - (std::min<std::int64_t>(i, kReservedMoves) + 1) * reserve,
                0);
            std::int64_t optimumHere = hypothetical + 1;
            std::int64_t maximumHere = hypothetical + 1;
            if (i > 1) {
                laterMoves += moveImportance(ply + 2 * static_cast<int>(i - 1));
                const double share = thisMove / (thisMove + laterMoves);
                const double stretchedShare = std::min((thisMove + 0.34 * laterMoves) / (thisMove + laterMoves),
                                                       7.3 * thisMove / (7.3 * thisMove + laterMoves));
                optimumHere = static_cast<std::int64_t>(share * static_cast<double>(hypothetical)) + 1;
                maximumHere = static_cast<std::int64_t>(stretchedShare * static_cast<double>(hypothetical)) + 1;
            }
            optimum = std::min(optimum, optimumHere);
            maximum = std::min(maximum, maximumHere);
        }
        // A ponder search may count on the opponent's thinking time as well.
        if (ponderStart) optimum = std::min(optimum * 13 / 10, maximum);
    }
    optimumTime = static_cast<std::int32_t>(optimum);
    maximumTime = static_cast<std::int32_t>(maximum);
}

void checkLimits(ThreadPool& pool, const SearchLimits& limits, const TimeManager& time) {
    MainSearchThread& main = pool.mainThread();
    // A small node limit is tested more often than once per countdown; a
    // negative one is tested at every node rather than wrapped into a count.
    main.callsUntilCheck =
        limits.nodeLimit != 0
            ? static_cast<int>(std::clamp<std::int64_t>(limits.nodeLimit / 1024, 0, kNodesPerTimeCheck))
            : kNodesPerTimeCheck;
    if (pool.ponder.active.load()) return;

    const std::int32_t elapsed = time.elapsed();
    if (underTimeManagement(limits)) {
        if (elapsed > time.maximumTime - kClockMarginMs || pool.ponder.stopAfterPonder.load()) requestStop(pool.stop);
        return;
    }
    if (limits.moveTime != 0 && elapsed >= limits.moveTime)
        requestStop(pool.stop);
    else if (limits.nodeLimit != 0 && std::cmp_greater_equal(pool.nodesSearched(), limits.nodeLimit))
        requestStop(pool.stop);
}

void iterationTimeCheck(ThreadPool& pool, const SearchLimits& limits, const TimeManager& time, Value bestValue,
                        std::size_t rootMoveCount, double& timeShrink) {
    MainSearchThread& main = pool.mainThread();
    if (pool.stop.load() || pool.ponder.stopAfterPonder.load()) return;
    if (!underTimeManagement(limits) && rootMoveCount != 1) return;

    // A falling score or a fail low asks for more time, a rising one for less.
    const int progressFactor =
        std::clamp(357 + 119 * static_cast<int>(main.rootFailLow) - 6 * (bestValue - main.previousScore), 229, 715);
    // A best move that has held for many iterations needs less confirming.
    timeShrink = 1.0;
    for (int k = 3; k <= 5; ++k)
        if (main.finishedDepth > k * main.bestMoveSinceDepth) timeShrink *= 1.3;

    bool endSearch = rootMoveCount == 1;
    if (!endSearch) {
        const double limit = (std::sqrt(main.previousTimeShrink) / timeShrink) *
                             (time.optimumTime * (1.0 / 608) * ((1.0 + main.bestMoveShifts) * progressFactor));
        endSearch = time.elapsed() > limit;
    }
    if (!endSearch) return;
    // A ponder search must go on until the opponent has moved; the stop is
    // recorded and honoured by the first time check after the ponder ends.
    requestStop(pool.ponder.active.load() ? pool.ponder.stopAfterPonder : pool.stop);
}

}  // namespace morrow
