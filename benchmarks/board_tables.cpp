// Start-up cost of the board tables: the view tables of the four line rules
// (26508 views each), the positional weights (4M windows) and the cell-class
// table. The first build also pays for faulting in the tables' memory, as
// the engine does at start-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "board/board_tables.h"
#include "board/cell_class.h"
#include "board/pattern_table.h"

namespace {

// Registered first so that it runs cold, once: the figure that matters for
// process start.
void BM_FirstBuildOfAllTables(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(&morrow::patternTablesFor(morrow::Rule::ExactFive));
}
BENCHMARK(BM_FirstBuildOfAllTables)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FillViewTable(benchmark::State& state) {
    const auto rule = static_cast<morrow::LineRule>(state.range(0));
    std::vector<morrow::ViewEntry> views(morrow::kViewCount);
    for (auto _ : state) {
        morrow::fillViewTable(rule, views.data());
        benchmark::DoNotOptimize(views.data());
    }
}
BENCHMARK(BM_FillViewTable)
    ->Arg(static_cast<int>(morrow::LineRule::ExactFive))
    ->Arg(static_cast<int>(morrow::LineRule::FiveOrMore))
    ->Arg(static_cast<int>(morrow::LineRule::RenjuBlack))
    ->Arg(static_cast<int>(morrow::LineRule::Caro))
    ->Unit(benchmark::kMillisecond);

void BM_FillPositionalWeights(benchmark::State& state) {
    std::vector<std::uint16_t> weights(morrow::kWindowCount);
    for (auto _ : state) {
        morrow::fillPositionalWeights(weights.data());
        benchmark::DoNotOptimize(weights.data());
    }
}
BENCHMARK(BM_FillPositionalWeights)->Unit(benchmark::kMillisecond);

void BM_BuildCellClassTable(benchmark::State& state) {
    for (auto _ : state) {
        morrow::buildCellClassTable();
        benchmark::DoNotOptimize(morrow::lookupCellClass(0));
    }
}
BENCHMARK(BM_BuildCellClassTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
