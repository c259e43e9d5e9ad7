// Cost per call of the static evaluation, the quick win test and the threat
// move generators, over middle-game positions of random games that favour
// threats (15 x 15, 12 to 60 stones).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "board/board_tables.h"
#include "board/cell_class.h"
#include "board/evaluation.h"
#include "board/position.h"
#include "board/threat_generators.h"

namespace morrow {
namespace {

// Reads the per-class counts of the current ply's state for both colours, so the test needs no
// scan of the board.
bool hasFive(const Position& pos) {
    const PlyState& state = currentState(pos);
    return state.classCount[0][ClassHasFive] > 0 || state.classCount[1][ClassHasFive] > 0;
}

// Plays forced moves most of the time, otherwise attacks or quiet moves.
// Returns false when the game ended before the wanted number of stones.
bool playRandomGame(Position& pos, std::mt19937& rng, int stones, std::vector<ScoredMove>& buffer) {
    resetPosition(pos, 15);
    while (static_cast<int>(pos.stoneCount) < stones) {
        // Tested before each move, so a five made by the previous stone ends the game here. The
        // stone that completes the wanted count is covered by the test in the return statement.
        if (hasFive(pos)) return false;
        ScoredMove* end = genForcing(pos, buffer.data());
        // Each generator writes from the start of the buffer, so a later call replaces the earlier
        // list. When there are forcing moves they survive this roll 7 times in 10 and the next one
        // 8 times in 10, so they are played about 56% of the time. An empty list falls through
        // without a roll.
        if (end == buffer.data() || rng() % 10 >= 7) end = genAttacks(pos, buffer.data());
        if (end == buffer.data() || rng() % 10 >= 8) end = genQuiet(pos, buffer.data());
        // Also keeps the modulo below from dividing by zero.
        if (end == buffer.data()) return false;
        makeMove(pos, buffer[rng() % (end - buffer.data())].move & kPlainMoveMask);
    }
    return !hasFive(pos);
}

// forcedOnly: keep only positions where genForcing emits something.
std::vector<std::unique_ptr<Position>> makePositions(bool forcedOnly) {
    initBoardTables();
    // Fixed seeds, so every run measures the same positions; the two sets start from different
    // ones.
    std::mt19937 rng(forcedOnly ? 7 : 11);
    std::vector<ScoredMove> buffer(kMaxForcingMoves);
    std::vector<std::unique_ptr<Position>> positions;
    while (positions.size() < 16) {
        auto pos = std::make_unique<Position>();
        // 12 + 0..48 gives the 12 to 60 stones. A game that ended early is dropped and another is
        // played, until 16 are kept.
        if (!playRandomGame(*pos, rng, 12 + static_cast<int>(rng() % 49), buffer)) continue;
        if (forcedOnly && genForcing(*pos, buffer.data()) == buffer.data()) continue;
        positions.push_back(std::move(pos));
    }
    return positions;
}

// The first call builds both sets, whichever is asked for; later calls share them. The positions
// are handed out mutable, so a timed call has to leave them as it found them.
const std::vector<std::unique_ptr<Position>>& positions(bool forcedOnly) {
    static const auto all = makePositions(false);
    static const auto forced = makePositions(true);
    return forcedOnly ? forced : all;
}

// Makes one call per iteration and goes round the set, so the reported time is an average over its
// positions. The set is fetched before the timing loop, which keeps its construction out of the
// figure.
template <typename Call>
void runOverPositions(benchmark::State& state, bool forcedOnly, Call call) {
    const auto& set = positions(forcedOnly);
    std::size_t i = 0;
    for (auto _ : state) {
        call(*set[i]);
        i = (i + 1) % set.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Evaluate(benchmark::State& state) {
    runOverPositions(state, false, [](Position& pos) { benchmark::DoNotOptimize(evaluate(pos)); });
}

void BM_EvaluateWithQuickTest(benchmark::State& state) {
    runOverPositions(state, state.range(0) != 0, [](Position& pos) { benchmark::DoNotOptimize(evaluateWithQuickTest(pos)); });
}

void BM_MustDefend(benchmark::State& state) {
    runOverPositions(state, false, [](Position& pos) { benchmark::DoNotOptimize(mustDefend(pos)); });
}

template <ScoredMove* (*Generator)(const Position&, ScoredMove*)>
void BM_Generator(benchmark::State& state) {
    std::vector<ScoredMove> out(kMaxForcingMoves);
    runOverPositions(state, state.range(0) != 0, [&out](Position& pos) {
        ScoredMove* end = Generator(pos, out.data());
        benchmark::DoNotOptimize(end);
        // The end pointer alone would not keep the moves written to the buffer alive; this makes
        // the compiler treat those writes as seen.
        benchmark::ClobberMemory();
    });
}

BENCHMARK(BM_Evaluate);
BENCHMARK(BM_EvaluateWithQuickTest)->ArgName("forcedOnly")->Arg(0)->Arg(1);
BENCHMARK(BM_MustDefend);
BENCHMARK(BM_Generator<genForcing>)->Name("BM_GenForcing")->ArgName("forcedOnly")->Arg(0)->Arg(1);
BENCHMARK(BM_Generator<genAttacks>)->Name("BM_GenAttacks")->ArgName("forcedOnly")->Arg(0)->Arg(1);
BENCHMARK(BM_Generator<genQuiet>)->Name("BM_GenQuiet")->ArgName("forcedOnly")->Arg(0);

}  // namespace
}  // namespace morrow

BENCHMARK_MAIN();
