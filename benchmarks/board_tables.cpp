// Start-up cost of the board tables: the pattern and update-mask tables
// (4M windows each, one pair per rule) and the cell-class table. The first
// builds also pay for faulting in the 40 MB of each rule's table memory, as
// the engine does at start-up (exact five) or when a game first asks for
// freestyle.
#include <benchmark/benchmark.h>

#include <vector>

#include "board/board_tables.h"
#include "board/cell_class.h"
#include "board/pattern_table.h"

namespace {

// Registered first so that they run cold, once: the figures that matter for
// process start and for the first freestyle game.
void BM_FirstBuildOfAllTables(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(&morrow::patternTablesFor(morrow::Rule::ExactFive));
}
BENCHMARK(BM_FirstBuildOfAllTables)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FirstBuildOfFreestyleTables(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(&morrow::patternTablesFor(morrow::Rule::Freestyle));
}
BENCHMARK(BM_FirstBuildOfFreestyleTables)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FirstBuildOfRenjuTables(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(&morrow::patternTablesFor(morrow::Rule::Renju));
}
BENCHMARK(BM_FirstBuildOfRenjuTables)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FillPatternTables(benchmark::State& state) {
    const auto rule = static_cast<morrow::Rule>(state.range(0));
    std::vector<morrow::PatternEntry> patterns(morrow::kWindowCount);
    std::vector<std::uint16_t> masks(morrow::kWindowCount);
    for (auto _ : state) {
        morrow::fillPatternTables(morrow::lineRulesOf(rule, morrow::Color::X), patterns.data(), masks.data());
        benchmark::DoNotOptimize(patterns.data());
    }
}
BENCHMARK(BM_FillPatternTables)
    ->Arg(static_cast<int>(morrow::Rule::ExactFive))
    ->Arg(static_cast<int>(morrow::Rule::Freestyle))
    ->Arg(static_cast<int>(morrow::Rule::Renju))
    ->Unit(benchmark::kMillisecond);

void BM_BuildCellClassTable(benchmark::State& state) {
    for (auto _ : state) {
        morrow::buildCellClassTable();
        benchmark::DoNotOptimize(morrow::lookupCellClass(0));
    }
}
BENCHMARK(BM_BuildCellClassTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
