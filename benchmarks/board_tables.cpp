// Start-up cost of the board tables: the pattern and update-mask tables
// (4M windows each) and the cell-class table. The first iteration also pays
// for faulting in the 40 MB of table memory, as the engine does at start-up.
#include <benchmark/benchmark.h>

#include "board/cell_class.h"
#include "board/pattern_table.h"

namespace {

// Registered first so that it runs cold, once: the figure that matters for
// process start.
void BM_FirstBuildOfAllTables(benchmark::State& state) {
    for (auto _ : state) {
        morrow::buildPatternTables();
        morrow::buildCellClassTable();
    }
}
BENCHMARK(BM_FirstBuildOfAllTables)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BuildPatternTables(benchmark::State& state) {
    for (auto _ : state) {
        morrow::buildPatternTables();
        benchmark::DoNotOptimize(morrow::lookupPattern(0));
    }
}
BENCHMARK(BM_BuildPatternTables)->Unit(benchmark::kMillisecond);

void BM_BuildCellClassTable(benchmark::State& state) {
    for (auto _ : state) {
        morrow::buildCellClassTable();
        benchmark::DoNotOptimize(morrow::lookupCellClass(0));
    }
}
BENCHMARK(BM_BuildCellClassTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
