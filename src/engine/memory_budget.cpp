/*
 * Sums the reported bytes afresh on each call and takes them off a limit for the process.
 */
#include "engine/memory_budget.h"

#include "board/board_tables.h"

namespace morrow {

std::uint64_t MemoryBudget::total() const {
    std::uint64_t bytes = boardTableBytes();
    for (const std::uint64_t counted : uses) bytes += counted;
    return bytes;
}

std::uint64_t MemoryBudget::tableRoomUnder(std::uint64_t limitBytes) const {
    const std::uint64_t own = total();
    // Compared first because the unsigned difference would wrap.
    return limitBytes > own ? limitBytes - own : 0;
}

}  // namespace morrow
