/*
 * Keeps one atomic byte counter per memory use and adds them to the board tables' size to find
 * what a process limit leaves over.
 */
#include "engine/memory_budget.h"

#include <array>
#include <atomic>

#include "board/board_tables.h"

namespace morrow {

namespace {

// Reports may come from any thread (a table built when first needed).
std::array<std::atomic<std::uint64_t>, static_cast<int>(MemoryUse::Count)> memoryUse{};

std::atomic<std::uint64_t>& counter(MemoryUse use) { return memoryUse[static_cast<int>(use)]; }

}  // namespace

void setMemoryUse(MemoryUse use, std::uint64_t bytes) { counter(use).store(bytes); }

void addMemoryUse(MemoryUse use, std::uint64_t bytes) { counter(use).fetch_add(bytes); }

std::uint64_t engineMemoryBytes() {
    std::uint64_t total = boardTableBytes();
    // Loaded one by one, so a report made meanwhile may be missed.
    for (const std::atomic<std::uint64_t>& bytes : memoryUse) total += bytes.load();
    return total;
}

std::uint64_t tableRoomUnderLimit(std::uint64_t limitBytes) {
    const std::uint64_t own = engineMemoryBytes();
    // Compared first because the unsigned subtraction would wrap: limit 10 with 12 in use gives 0.
    return limitBytes > own ? limitBytes - own : 0;
}

}  // namespace morrow
