#include "selfplay/engine_search.h"

#include <algorithm>
#include <cstddef>

#include "database/root_move_filter.h"
#include "platform/clock.h"

namespace morrow::selfplay {

SearchOutcome searchPosition(SearchEngine& engine, const Position& pos, std::int64_t nodes, int leading) {
    SearchLimits limits;
    limits.nodeLimit = nodes;
    limits.cellCount = static_cast<std::int32_t>(pos.width * pos.height);
    limits.startTime = steadyClockMs();
    // The filter without a database, as the protocol's search has it: mirror
    // images of a move are searched once.
    const SearchResult& result = engine.search(pos, limits, rootMoveFilter(nullptr));
    SearchOutcome outcome{result.move, result.score, result.finishedDepth, {}};
    const std::size_t kept = std::min(result.rankedMoves.size(), static_cast<std::size_t>(leading));
    outcome.leading.assign(result.rankedMoves.begin(), result.rankedMoves.begin() + static_cast<std::ptrdiff_t>(kept));
    return outcome;
}

}  // namespace morrow::selfplay
