// Probe followed by save at random keys, the table's work at every search node,
// on the start-up table (4 MiB) and on tables far larger than the caches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/transposition_table.h"

namespace {

using namespace morrow;

std::vector<std::uint64_t> randomKeys(std::size_t count) {
    std::vector<std::uint64_t> keys(count);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (auto& key : keys) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        key = state;
    }
    return keys;
}

void probeAndSave(benchmark::State& state, bool prefetch) {
    TranspositionTable tt;
    tt.resize(static_cast<std::uint64_t>(state.range(0)) << 20);
    tt.clear();  // touches every page, so that page faults stay out of the timing
    const std::vector<std::uint64_t> keys = randomKeys(std::size_t{1} << 20);
    const std::size_t mask = keys.size() - 1;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::uint64_t key = keys[i & mask];
        // The search prefetches the child's cluster one move ahead.
        if (prefetch) __builtin_prefetch(tt.clusterFor(keys[(i + 1) & mask]));
        auto [slot, entry, found] = tt.probe(key);
        const int depth = found ? entry.depth() + 1 : static_cast<int>(key & 15);
        tt.save(slot, key, static_cast<Value>(key % 2000) - 1000, BoundLower, depth,
                makeMoveWord(static_cast<Square>(key & 0x3FF), Color::X), 0);
        benchmark::DoNotOptimize(slot);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ProbeSave(benchmark::State& state) { probeAndSave(state, false); }
void BM_ProbeSavePrefetched(benchmark::State& state) { probeAndSave(state, true); }

// Table sizes in MiB of budget (the table takes half of a power-of-two budget).
BENCHMARK(BM_ProbeSave)->Arg(5)->Arg(256)->Arg(2048);
BENCHMARK(BM_ProbeSavePrefetched)->Arg(5)->Arg(256)->Arg(2048);

}  // namespace

BENCHMARK_MAIN();
