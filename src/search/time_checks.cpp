#include "search/time_checks.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/time_parameters.h"

namespace morrow {

namespace {

// A node limit is tested about this many times over its span (at most once
// per countdown).
constexpr std::int64_t kChecksPerNodeLimit = 1024;

void requestStop(std::atomic<bool>& flag) { flag.exchange(true); }

}  // namespace

void checkLimits(MainSearchWorker& main) {
    SearchContext& context = main.context;
    const SearchLimits& limits = context.limits;
    const TimeManager& time = context.time;
    // A small node limit is tested more often than once per countdown; a
    // negative one is tested at every node rather than wrapped into a count.
    main.callsUntilCheck =
        limits.nodeLimit != 0
            ? static_cast<int>(std::clamp<std::int64_t>(limits.nodeLimit / kChecksPerNodeLimit, 0, kNodesPerTimeCheck))
            : kNodesPerTimeCheck;
    if (context.ponder.active.load()) return;

    const std::int32_t elapsed = time.elapsed();
    if (underTimeManagement(limits)) {
        if (elapsed > time.maximumTime - kClockMarginMs || context.ponder.stopAfterPonder.load())
            requestStop(context.stop);
        return;
    }
    if (limits.moveTime != 0 && elapsed >= limits.moveTime)
        requestStop(context.stop);
    else if (limits.nodeLimit != 0 && std::cmp_greater_equal(context.nodesSearched(), limits.nodeLimit))
        requestStop(context.stop);
}

void iterationTimeCheck(MainSearchWorker& main, Value bestValue, std::size_t rootMoveCount, double& timeShrink) {
    SearchContext& context = main.context;
    const SearchLimits& limits = context.limits;
    const TimeManager& time = context.time;
    if (context.stop.load() || context.ponder.stopAfterPonder.load()) return;
    if (!underTimeManagement(limits) && rootMoveCount != 1) return;

    // A falling score or a fail low asks for more time, a rising one for less.
    const int progressFactor =
        std::clamp(kProgressBase + kProgressFailLowBonus * static_cast<int>(main.rootFailLow) -
                       kProgressScoreRisePenalty * (bestValue - main.previousScore),
                   kProgressMin, kProgressMax);
    timeShrink = 1.0;
    for (int k = kStableFirstMultiple; k <= kStableLastMultiple; ++k)
        if (main.finishedDepth > k * main.bestMoveSinceDepth) timeShrink *= kStableShrink;

    bool endSearch = rootMoveCount == 1;
    if (!endSearch) {
        const double limit = (std::sqrt(main.previousTimeShrink) / timeShrink) *
                             (time.optimumTime * (1.0 / kProgressScale) * ((1.0 + main.bestMoveShifts) * progressFactor));
        endSearch = time.elapsed() > limit;
    }
    if (!endSearch) return;
    // A ponder search must go on until the opponent has moved; the stop is
    // recorded and honoured by the first time check after the ponder ends.
    requestStop(context.ponder.active.load() ? context.ponder.stopAfterPonder : context.stop);
}

}  // namespace morrow
