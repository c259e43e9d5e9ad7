// Speed of the alpha-beta search with its threat search below the horizon:
// nodes per second of the engine's iterative deepening to a fixed depth
// (the engine's search, as a move is thought, with a depth limit and no
// clock) over a dozen middle-game positions (threes on the board, no fours,
// no forced win within the depth), one search thread, the start-up table
// size. The search runs on the engine's thread: the figures are of real time.
#include <benchmark/benchmark.h>

#include <vector>

#include "board/board_tables.h"
#include "board/position.h"
#include "database/root_move_filter.h"
#include "platform/clock.h"
#include "search/search_engine.h"

namespace {

struct Stone {
    int x, y;
};

struct BenchPosition {
    int size;
    std::vector<Stone> x, o;  // X to move
};

const std::vector<BenchPosition>& positions() {
    static const std::vector<BenchPosition> list = {
        {20,
         {{10, 10}, {14, 6}, {10, 8}, {11, 10}, {8, 12}, {14, 4}, {15, 6}, {6, 11}, {11, 7}},
         {{12, 8}, {16, 5}, {9, 11}, {11, 9}, {16, 7}, {12, 6}, {13, 5}, {9, 7}, {13, 6}}},
        {15,
         {{7, 7}, {7, 6}, {10, 5}, {12, 5}, {8, 4}, {5, 6}, {11, 7}, {8, 5}},
         {{8, 6}, {9, 6}, {10, 6}, {9, 7}, {6, 5}, {6, 8}, {7, 3}}},
        {15,
         {{7, 7}, {7, 11}, {10, 12}, {9, 6}, {10, 13}, {11, 14}, {5, 5}, {7, 6}},
         {{7, 9}, {9, 12}, {5, 6}, {7, 4}, {12, 14}, {14, 13}, {9, 10}, {8, 5}}},
        {20,
         {{10, 10}, {12, 12}, {9, 7}, {9, 10}, {6, 13}, {13, 11}, {10, 9}, {16, 11}},
         {{10, 11}, {9, 9}, {12, 10}, {8, 12}, {6, 11}, {13, 10}, {14, 12}, {15, 12}}},
        {20,
         {{10, 10}, {9, 8}, {13, 7}, {15, 9}, {9, 6}, {11, 4}, {14, 9}},
         {{12, 9}, {11, 7}, {12, 12}, {7, 7}, {10, 6}, {15, 11}, {11, 5}}},
        {15,
         {{7, 7}, {8, 11}, {10, 9}, {5, 6}, {4, 4}, {6, 12}, {10, 12}},
         {{7, 9}, {9, 7}, {5, 11}, {6, 13}, {10, 11}, {9, 11}, {7, 10}}},
        {20,
         {{10, 10}, {13, 11}, {14, 13}, {8, 12}, {12, 13}, {10, 6}, {15, 15}},
         {{12, 10}, {13, 12}, {13, 8}, {11, 6}, {14, 12}, {15, 13}, {14, 8}}},
        {15,
         {{7, 7}, {6, 3}, {6, 9}, {7, 6}, {6, 12}, {4, 13}, {4, 4}, {6, 14}},
         {{7, 5}, {8, 7}, {6, 11}, {9, 7}, {6, 10}, {4, 10}, {5, 8}}},
        {15,
         {{7, 7}, {7, 8}, {5, 5}, {9, 10}, {5, 11}, {3, 7}, {4, 12}, {8, 1}, {8, 5}},
         {{9, 9}, {5, 6}, {6, 8}, {7, 9}, {3, 10}, {4, 5}, {7, 3}, {9, 6}}},
        {20,
         {{10, 10}, {9, 8}, {10, 12}, {12, 14}, {11, 8}, {14, 11}, {13, 9}, {12, 10}, {9, 5}},
         {{10, 8}, {11, 11}, {12, 9}, {14, 12}, {15, 13}, {11, 9}, {11, 10}, {10, 6}}},
        {15,
         {{7, 7}, {8, 8}, {10, 9}, {5, 9}, {3, 10}, {7, 6}, {11, 11}, {2, 9}, {8, 10}},
         {{8, 7}, {9, 8}, {10, 10}, {6, 9}, {6, 8}, {8, 5}, {3, 9}, {13, 9}, {13, 7}}},
        {15,
         {{7, 7}, {8, 6}, {10, 7}, {5, 11}, {7, 13}, {10, 3}, {9, 8}, {7, 6}},
         {{9, 7}, {7, 9}, {8, 7}, {8, 5}, {9, 6}, {10, 1}, {4, 12}}},
    };
    return list;
}

// The position under the rule, X black and to move.
morrow::OwnedPosition rootOf(const BenchPosition& p, morrow::Rule rule) {
    using namespace morrow;
    OwnedPosition root = newOwnedPosition(p.size, p.size);
    root->rule = rule;
    resetPosition(*root, p.size, p.size);
    setBlackColor(*root, makeMoveWord(0, Color::X));
    for (const Stone& s : p.x) makeMove(*root, makeMoveWord(makeSquare(s.x, s.y), Color::X));
    for (const Stone& s : p.o) makeMove(*root, makeMoveWord(makeSquare(s.x, s.y), Color::O));
    setSideToMove(*root, Color::X);
    return root;
}

// Each iteration searches every position from a cleared state, so that the
// figure does not depend on what earlier iterations left in the tables.
void searchToFixedDepth(benchmark::State& state, morrow::Rule rule) {
    using namespace morrow;
    SearchEngine engine(1);
    std::vector<OwnedPosition> roots;
    for (const BenchPosition& p : positions()) roots.push_back(rootOf(p, rule));
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        for (const OwnedPosition& root : roots) {
            state.PauseTiming();
            engine.clearTable();
            SearchLimits limits;
            limits.depthLimit = static_cast<std::int32_t>(state.range(0));
            limits.cellCount = root->width * root->height;
            limits.startTime = steadyClockMs();
            state.ResumeTiming();
            nodes += engine.search(*root, limits, rootMoveFilter(nullptr)).report.nodes;
        }
    }
    state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kAvgIterations);
    state.counters["nps"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_SearchToFixedDepth(benchmark::State& state) { searchToFixedDepth(state, morrow::Rule::ExactFive); }
BENCHMARK(BM_SearchToFixedDepth)->Arg(10)->Arg(14)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same positions where five or more wins: the trees differ, the cost of
// a node should not.
void BM_FreestyleSearchToFixedDepth(benchmark::State& state) { searchToFixedDepth(state, morrow::Rule::Freestyle); }
BENCHMARK(BM_FreestyleSearchToFixedDepth)->Arg(10)->Arg(14)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same positions under renju with X black: each move also brings
// black's forbidden points up to date.
void BM_RenjuSearchToFixedDepth(benchmark::State& state) { searchToFixedDepth(state, morrow::Rule::Renju); }
BENCHMARK(BM_RenjuSearchToFixedDepth)->Arg(10)->Arg(14)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
