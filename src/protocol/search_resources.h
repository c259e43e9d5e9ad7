// What the searches run on, sized under the manager's memory limit: the
// hash table and the search threads. The
// controller calls these only while no search runs (it defers them during a
// ponder search); the replies they owe the manager are printed here.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace morrow {

class SearchResources {
public:
    // Starts with the threads the pool already has and no memory limit.
    SearchResources();

    // INFO MAX_MEMORY: a limit for the whole process from now on. Warns at
    // once when the engine needs more than that even with the smallest
    // table; the threads and the table are fitted by fitToMemory.
    void setMemoryLimit(std::uint64_t limitBytes);

    // Under the memory limit: the requested threads that fit beside the rest
    // of the engine and the smallest table, and the table in what is left.
    // The threads are made anew when rebuildThreads asks it or their count
    // changes; true when they were.
    bool fitToMemory(bool rebuildThreads);

    // INFO HASH_SIZE: the budget a request for budgetBytes gets under the
    // memory limit.
    std::uint64_t tableBudget(std::uint64_t budgetBytes) const;
    // Resizes the table to the budget and replies with the size asked for
    // when the table got it, else with the bytes it holds.
    void resizeTableAndReply(std::uint64_t budgetBytes, std::uint64_t budget);

    // INFO THREAD_NUM: the threads asked for from now on (1 to
    // kMaxSearchThreads); fitToMemory makes them.
    void requestThreads(std::int64_t requested);

private:
    std::uint64_t memoryLimit = 0;  // bytes for the whole process; 0 = none
    unsigned requestedThreads;      // the pool's at the start, then INFO THREAD_NUM
};

}  // namespace morrow
