// The root search: iterative deepening on every search thread and the main
// thread's think of one move.
#include "engine/thread_pool.h"

namespace morrow {

// The iterative deepening over the root moves joins here once the alpha-beta
// search is in the tree.
void SearchThread::search() {}

void MainSearchThread::search() {}

}  // namespace morrow
