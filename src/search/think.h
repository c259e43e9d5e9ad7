// The main search thread's think of one move (MainSearchThread::search):
// the time budget, the iterative deepening of every thread, the wait that a
// ponder or infinite search needs, and the choice of the result.
#pragma once

#include "search/thread_pool.h"

namespace morrow {

// Forgets the main thread's move-ordering statistics and its score and
// time-shrink memory of the previous search. (The other threads forget
// theirs as their own searches begin, side by side.)
void clearSearch(ThreadPool& pool);

}  // namespace morrow
