// The iterative deepening every worker runs over its root moves: aspiration
// windows around the previous iteration's scores, one line after another
// when several are reported, and on the main worker the checks that end
// the search after an iteration.
#pragma once

#include "search/search_worker.h"

namespace morrow {

// Deepens the search of the worker's root moves on its position until a
// limit, the stop flag or the board ends it.
void iterativeDeepening(SearchWorker& worker);

}  // namespace morrow
