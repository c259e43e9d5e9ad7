// Thinking speed: one search of a fixed time from a middle-game position, as
// the engine runs it for a move (search threads, root search, time checks).
// Reports the nodes per second of the whole search.
#include <benchmark/benchmark.h>

#include "database/root_move_filter.h"
#include "platform/clock.h"
#include "search/search_engine.h"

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
    SearchEngine engine(1);
    engine.resizeTable(std::uint64_t{64} << 20);
    engine.finishTableResize();
    OwnedPosition root = newOwnedPosition(15, 15);
    Color mover = Color::X;
    for (const Stone& s : kMiddleGame) {
        makeMove(*root, makeMoveWord(makeSquare(s.x, s.y), mover));
        mover = mover == Color::X ? Color::O : Color::X;
    }

    std::uint64_t nodes = 0;
    double seconds = 0;
    int depth = 0;
    for (auto _ : state) {
        engine.clearTable();
        SearchLimits limits;
        limits.moveTime = static_cast<std::int32_t>(state.range(0));
        limits.cellCount = 15 * 15;
        limits.startTime = steadyClockMs();
        const SearchResult& result = engine.search(*root, limits, rootMoveFilter(nullptr));
        seconds = static_cast<double>(steadyClockMs() - limits.startTime) / 1000.0;
        nodes = result.report.nodes;
        depth = result.report.depth - 1;
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["nodes_per_second"] = static_cast<double>(nodes) / seconds;
    state.counters["depth"] = depth;
}

BENCHMARK(BM_ThinkFromMiddleGame)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace morrow

BENCHMARK_MAIN();
