// Thinking speed: one search of a fixed time from a middle-game position, as
// the engine runs it for a move (thread pool, root search, time checks).
// Reports the nodes per second of the whole search.
#include <benchmark/benchmark.h>

#include "board/board_tables.h"
#include "database/root_move_filter.h"
#include "engine/search_limits.h"
#include "engine/time_manager.h"
#include "engine/transposition_table.h"
#include "search/search_tables.h"
#include "search/thread_pool.h"

namespace morrow {
namespace {

struct Stone {
    int x, y;
};

// Twelve stones of a game the engine played against itself on 15 x 15, X to
// move, with nothing decided yet.
constexpr Stone kMiddleGame[] = {{7, 7}, {6, 7}, {8, 6}, {6, 8}, {6, 6}, {8, 8},
                                 {7, 8}, {7, 6}, {9, 7}, {4, 6}, {5, 7}, {7, 5}};

void BM_ThinkFromMiddleGame(benchmark::State& state) {
    initBoardTables();
    buildSearchTables(kDefaultCaution);
    transpositionTable.resize(std::uint64_t{64} << 20);
    transpositionTable.finishResize();
    threadPool.setThreads(1);
    threadPool.waitUntilSetUp();
    OwnedPosition root = newOwnedPosition(15, 15);
    Color mover = Color::X;
    for (const Stone& s : kMiddleGame) {
        makeMove(*root, makeMoveWord(makeSquare(s.x, s.y), mover));
        mover = mover == Color::X ? Color::O : Color::X;
    }

    std::uint64_t nodes = 0;
    double seconds = 0;
    for (auto _ : state) {
        transpositionTable.clear();
        SearchLimits limits;
        limits.moveTime = static_cast<std::int32_t>(state.range(0));
        limits.cellCount = 15 * 15;
        limits.startTime = steadyClockMs();
        threadPool.beginSearch(*root, limits, nullptr, rootMoveFilter(nullptr), false);
        threadPool.mainThread().waitUntilIdle();
        seconds = static_cast<double>(steadyClockMs() - limits.startTime) / 1000.0;
        nodes = threadPool.nodesSearched();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["nodes_per_second"] = static_cast<double>(nodes) / seconds;
    state.counters["depth"] = threadPool.mainWorker().iterationDepth - 1;
}

BENCHMARK(BM_ThinkFromMiddleGame)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace morrow

BENCHMARK_MAIN();
