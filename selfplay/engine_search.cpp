#include "selfplay/engine_search.h"

#include "database/root_move_filter.h"
#include "search/thread_pool.h"
#include "engine/transposition_table.h"
#include "platform/clock.h"
#include "search/engine_setup.h"

namespace morrow::selfplay {

void startEngine() { setUpSearchEngine(1); }

void clearEngineMemory() { transpositionTable.clear(); }

SearchOutcome searchPosition(const Position& pos, std::int64_t nodes, int leading) {
    SearchLimits limits;
    limits.nodeLimit = nodes;
    limits.cellCount = static_cast<std::int32_t>(pos.width * pos.height);
    limits.startTime = steadyClockMs();
    // The filter without a database, as the protocol's search has it: mirror
    // images of a move are searched once.
    threadPool.beginSearch(pos, limits, nullptr, rootMoveFilter(nullptr), false);
    threadPool.mainThread().waitUntilIdle();
    const MainSearchWorker& main = threadPool.mainWorker();
    const RootMove& chosen = main.rootMoves.front();
    SearchOutcome outcome{chosen.pv.front(), chosen.score, main.finishedDepth, {}};
    for (const RootMove& root : main.rootMoves) {
        if (static_cast<int>(outcome.leading.size()) == leading) break;
        if (!root.duplicate && root.pv.front() != kNoMove) outcome.leading.push_back(root.pv.front());
    }
    return outcome;
}

}  // namespace morrow::selfplay
