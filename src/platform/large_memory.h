// Memory for the big tables (transposition table, pattern tables): one
// contiguous, zero-filled block, from large pages when the system grants them.
#pragma once

#include <cstddef>

namespace morrow {

struct LargeMemoryBlock {
    void* base = nullptr;
    std::size_t bytes = 0;          // length of the block (rounded up for large pages)
    std::size_t largePageBytes = 0; // equal to bytes when taken from large pages, else 0
};

// Takes at least `bytes` bytes of zero-filled, read-write memory. Large pages
// are tried first, then ordinary pages. When the system refuses even ordinary
// memory the block has no base.
LargeMemoryBlock allocateLargeMemory(std::size_t bytes);

// Returns the block to the system; a block with no base is left alone.
void releaseLargeMemory(LargeMemoryBlock& block);

// Makes the C++ heap give a large block (a search thread's tables, a
// position) back to the system when it is freed, so that a pool made smaller
// makes the process smaller. (The GNU C library otherwise raises its
// threshold for mapping blocks after the first such block is freed, and then
// keeps the next ones in a heap that seldom shrinks.)
void returnLargeHeapBlocks();

// Gives every page of the block its memory now rather than at its first
// write, which would cost whoever writes it then (a search on the clock) the
// time to find and clear the page. False when the system cannot back the
// whole block; its pages then go back with the block.
bool backLargeMemory(const LargeMemoryBlock& block);

}  // namespace morrow
