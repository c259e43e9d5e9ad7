// Cost of the time check the main worker runs at every node, and of the
// once-per-search budget computation.
#include <benchmark/benchmark.h>

#include <memory>

#include "board/board_tables.h"
#include "engine/search_limits.h"
#include "protocol/limits_from_settings.h"
#include "search/search_context.h"
#include "search/search_worker.h"
#include "search/time_checks.h"

namespace {

using namespace morrow;

// One node visit: mostly the countdown, with a real clock reading every 1024.
void BM_CheckTimePerNode(benchmark::State& state) {
    initBoardTables();
    const auto context = std::make_unique<SearchContext>();
    const auto main = std::make_unique<MainSearchWorker>(*context);
    context->searchers = {main.get()};
    SearchLimits& limits = context->limits;
    limits.startTime = context->time.now();
    limits.timeLeft = limits.turnTime = 1'000'000'000;
    limits.movesToGo = 100;
    context->time.initTime(limits, 10, 0, false);
    for (auto _ : state) {
        checkTime(*main);
        benchmark::DoNotOptimize(context->stop);
    }
}
BENCHMARK(BM_CheckTimePerNode);

// The largest budget loop: 200 hypothetical moves on an empty 20 x 20 board.
void BM_InitTimeEmptyBoard(benchmark::State& state) {
    Settings settings;
    settings.timeLeft = 900000;
    settings.turnTime = 30000;
    settings.matchTime = 900000;
    settings.timeLeftSent = settings.turnTimeSent = settings.matchTimeSent = true;
    SearchLimits limits = limitsFromSettings(settings, 20, 20, {}, 0);
    limits.movesToGo = movesToGoFor(limits.cellCount, 0);
    TimeManager time;
    for (auto _ : state) {
        time.initTime(limits, 0, 0, false);
        benchmark::DoNotOptimize(time.optimumTime);
    }
}
BENCHMARK(BM_InitTimeEmptyBoard);

}  // namespace

BENCHMARK_MAIN();
