/*
 * Sums the searchers' node counters with relaxed loads, so a total taken during a search is
 * approximate.
 */
#include "search/search_context.h"

#include "search/search_worker.h"

namespace morrow {

std::uint64_t SearchContext::nodesSearched() const {
    std::uint64_t sum = 0;
    for (const SearchWorker* worker : searchers) sum += worker->position->nodeCount.load(std::memory_order_relaxed);
    return sum;
}

}  // namespace morrow
