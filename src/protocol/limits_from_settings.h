// The limits of a search the command loop starts, from the manager's
// settings: its clocks less the margin, or the depth limit when it sent no
// clock.
#pragma once

#include <cstdint>
#include <span>

#include "board/types.h"
#include "engine/search_limits.h"
#include "protocol/settings.h"

namespace morrow {

// Limits of a normal or ponder search started from the manager's settings:
// margins of kClockMarginMs on both clocks, the match length as a per-move
// reserve of 1/1024, and the settings' MultiPV count. When the manager has
// sent any clock, the search runs under time management and a clock it did
// not send is unbounded; only when it has sent none does the depth limit
// govern. Squares in the block list are kept out of the root search.
SearchLimits limitsFromSettings(const Settings& settings, int boardWidth, int boardHeight,
                                std::span<const Move> blockList, std::int64_t startTime);

}  // namespace morrow
