// The operating-system layer behind the transposition table: one contiguous,
// zero-filled block, from huge pages when the system grants them.
#pragma once

#include <cstddef>

namespace morrow {

struct LargeMemoryBlock {
    void* base = nullptr;
    std::size_t bytes = 0;          // length of the mapping (rounded up for huge pages)
    std::size_t largePageBytes = 0; // equal to bytes when taken from reserved huge pages, else 0
};

// Maps at least `bytes` bytes of zero-filled, read-write memory. Reserved huge
// pages are tried first, then ordinary pages marked for transparent huge
// pages. When the system refuses even ordinary memory the block has no base.
LargeMemoryBlock allocateLargeMemory(std::size_t bytes);

// Returns the block to the system; a block with no base is left alone.
void releaseLargeMemory(LargeMemoryBlock& block);

}  // namespace morrow
