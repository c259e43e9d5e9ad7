// Setting-up commands as a manager sends them right before a move: the time
// from the command's dispatch to its return, which is the time a move asked
// for next waits. Each iteration first sets the other value (untimed), so
// that every timed command changes something: the table's size, the number
// of threads, the rule.
#include <benchmark/benchmark.h>

#include <string>

#include "protocol/game_controller.h"
#include "protocol/settings.h"
#include "search/search_engine.h"

namespace morrow {
namespace {

// The engine as it is when its process has started.
GameController& startedEngine() {
    static GameController* controller = [] {
        auto* made =
            new GameController(*new SearchEngine(1), kMaxBoardSize, kDefaultTuningText, CommandSource::InjectedOnly);
        made->dispatchCommand("START 15");
        return made;
    }();
    return *controller;
}

// Times `timed` after `before`, both dispatched as the command loop does.
void timeCommand(benchmark::State& state, const std::string& before, const std::string& timed) {
    GameController& engine = startedEngine();
    for (auto _ : state) {
        state.PauseTiming();
        engine.dispatchCommand(before);
        state.ResumeTiming();
        engine.dispatchCommand(timed);
    }
}

void BM_InfoMaxMemory(benchmark::State& state) {
    timeCommand(state, "INFO MAX_MEMORY 83886080", "INFO MAX_MEMORY 367001600");
}
void BM_InfoThreadNum8(benchmark::State& state) { timeCommand(state, "INFO THREAD_NUM 1", "INFO THREAD_NUM 8"); }
void BM_InfoRuleRenju(benchmark::State& state) { timeCommand(state, "INFO RULE 1", "INFO RULE 4"); }
void BM_StartOtherSize(benchmark::State& state) { timeCommand(state, "START 15", "START 20"); }

BENCHMARK(BM_InfoMaxMemory)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InfoThreadNum8)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InfoRuleRenju)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartOtherSize)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace morrow

BENCHMARK_MAIN();
