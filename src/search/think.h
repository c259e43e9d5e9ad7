// The main search thread's think of one move (MainSearchThread::search):
// the time budget, the iterative deepening of every thread, the wait that a
// ponder or infinite search needs, and the choice of the result.
#pragma once

#include "engine/thread_pool.h"

namespace morrow {

// Forgets the move-ordering statistics of every thread and the main thread's
// score and time-shrink memory of the previous search.
void clearSearch(ThreadPool& pool);

}  // namespace morrow
