#include "engine/thread_pool.h"

#include <algorithm>

namespace morrow {

ThreadPool threadPool;

void ThreadPool::setThreads(unsigned requested, unsigned newMultiPV) {
    while (!threads.empty()) threads.pop_back();  // the last created goes first
    threadCount = 0;
    threads.push_back(std::make_unique<MainSearchThread>());
    ++threadCount;
    const unsigned wanted = std::min(requested, kMaxSearchThreads);
    while (threadCount < wanted) {
        threads.push_back(std::make_unique<SearchThread>(threadCount));
        ++threadCount;
    }
    multiPV = newMultiPV;
}

std::uint64_t ThreadPool::nodesSearched() const {
    std::uint64_t sum = 0;
    for (const auto& thread : threads) sum += thread->nodeCount;
    return sum;
}

}  // namespace morrow
