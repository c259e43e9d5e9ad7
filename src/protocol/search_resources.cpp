#include "protocol/search_resources.h"

#include <algorithm>

#include "engine/memory_budget.h"
#include "engine/transposition_table.h"
#include "protocol/output.h"
#include "search/thread_pool.h"

namespace morrow {

namespace {

constexpr std::uint64_t kSmallestTableBytes = kMinClusterCount * sizeof(TTCluster);

// The engine's own memory were it to keep this many search threads.
std::uint64_t engineBytesWithThreads(unsigned threads) {
    return engineMemoryBytes() - std::uint64_t{threadPool.threadCount} * ThreadPool::threadBytes() +
           std::uint64_t{threads} * ThreadPool::threadBytes();
}

}  // namespace

SearchResources::SearchResources() : requestedThreads(threadPool.threadCount) {}

void SearchResources::setMemoryLimit(std::uint64_t limitBytes) {
    memoryLimit = limitBytes;
    const std::uint64_t needs = engineBytesWithThreads(1);
    if (limitBytes < needs + kSmallestTableBytes)
        sendLine("MESSAGE MAX_MEMORY ", limitBytes, " is below the ", needs,
                 " bytes the engine needs without a hash table; the table keeps its smallest size");
}

bool SearchResources::fitToMemory(bool rebuildThreads) {
    unsigned threads = requestedThreads;
    if (memoryLimit != 0)
        while (threads > 1 && engineBytesWithThreads(threads) + kSmallestTableBytes > memoryLimit) --threads;
    const std::uint64_t others = engineBytesWithThreads(threads);
    const std::uint64_t room = memoryLimit > others ? memoryLimit - others : 0;
    // The table gives its memory back before new threads take theirs, and
    // grows only after old ones gave theirs back: together they never pass
    // the limit. The new table gets its memory while the threads set up.
    if (memoryLimit != 0) transpositionTable.giveBackAbove(room);
    const bool remade = rebuildThreads || threads != threadPool.threadCount;
    if (remade) threadPool.setThreads(threads);
    if (memoryLimit != 0) transpositionTable.resize(room);
    return remade;
}

std::uint64_t SearchResources::tableBudget(std::uint64_t budgetBytes) const {
    return memoryLimit != 0 ? std::min(budgetBytes, tableRoomUnderLimit(memoryLimit)) : budgetBytes;
}

void SearchResources::resizeTableAndReply(std::uint64_t budgetBytes, std::uint64_t budget) {
    transpositionTable.resize(budget);
    const bool granted = budget == budgetBytes && transpositionTable.clusters() == clusterCountForBudget(budget);
    sendLine("MESSAGE INFO HASH_SIZE ", granted ? budgetBytes : transpositionTable.bytes());
}

void SearchResources::requestThreads(std::int64_t requested) { requestedThreads = searchThreadsFor(requested); }


}  // namespace morrow
