// The search engine as a process starts it.
#pragma once

#include <cstdint>

namespace morrow {

// Builds the tables every search reads (board tables, search tables at the
// default caution), starts the search threads and waits until they are set
// up, and gives the hash table its start-up size, memory in place. Called
// once, before the first search: by the engine, the self-play tool and the
// benchmarks.
void setUpSearchEngine(unsigned threads);

}  // namespace morrow
