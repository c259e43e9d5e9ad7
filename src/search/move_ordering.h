// The two updates of a worker's move-ordering statistics (history,
// replyMoves, pairHistory of the SearchWorker) that the search applies after
// a cut-off or a raised alpha.
#pragma once

#include "board/position.h"
#include "board/types.h"
#include "search/search_parameters.h"
#include "search/search_stack.h"

namespace morrow {

struct SearchWorker;

// Tables are indexed by the square plus the X colour bit, so X and O moves on
// one square are separate entries.
constexpr int orderingIndex(Move m) { return static_cast<int>(m & kStoneIndexMask); }

// A bonus or penalty as large as the history limit or larger is ignored: it
// would carry an entry past the level its updates settle at.
constexpr bool withinHistoryLimit(int bonus) { return bonus < kHistoryLimit && -bonus < kHistoryLimit; }

// Bonus for a cut-off or penalty at a search depth: depth squared while that
// stays below the history limit (up to depth 17), nothing deeper.
constexpr int depthBonus(int depth) { return depth * depth < kHistoryLimit ? depth * depth : 0; }

// Zeroes history, replyMoves and pairHistory.
void clearOrderingTables(SearchWorker& worker);

// Rewards move (or punishes it, for a negative bonus) in the pair rows of the
// moves made 1, 2 and 4 plies before ss, and with half the bonus 6 plies before.
void updatePairRows(SearchStackEntry* ss, Move move, int bonus);

// After move cut off or raised alpha at ss: killer, the worker's history,
// pair rows and the reply to the previous move learn it; the moves tried
// before it are punished by the same amount.
void updateOrderingStats(SearchWorker& worker, SearchStackEntry* ss, Move move, const Move* tried, int triedCount,
                         int bonus);

}  // namespace morrow
