// Where a search thread runs. Windows keeps a thread within one processor
// group (at most 64 logical processors) unless told otherwise, so a large
// pool spreads its threads over the machine's NUMA nodes itself.
#pragma once

namespace morrow {

// Binds the calling thread, search thread number index of a pool of more
// than eight, to the processors of one NUMA node: each node takes its share
// of the physical cores, then the nodes take the further logical processors
// in turn. A thread beyond that list, or on a system that cannot say, stays
// where it is. Elsewhere than on Windows the threads are left to the system.
void placeSearchThread(unsigned index);

}  // namespace morrow
