#include "engine/transposition_table.h"

#include <algorithm>
#include <cstring>

namespace morrow {

TranspositionTable& transpositionTable = *new TranspositionTable;

std::uint64_t clusterCountForBudget(std::uint64_t bytes) {
    for (int i = 8; i <= 30; ++i) {
        if ((std::uint64_t{64} << i) >= bytes) return std::uint64_t{1} << i;
    }
    return kMaxClusterCount;
}

std::uint64_t hashSizeBudgetBytes(std::int64_t value) {
    const auto kib = std::clamp(static_cast<std::uint32_t>(value), kMinHashSizeKib, kMaxHashSizeKib);
    return std::uint64_t{kib} * 1024;
}

TranspositionTable::~TranspositionTable() {
    releaseLargeMemory(block);
}

void TranspositionTable::resize(std::uint64_t bytes) {
    // The new block is reserved before the old one goes back, so that a
    // refusal at every size leaves the old table in use; it takes its memory
    // only once the old one has given its own back, so that the two never
    // hold memory together. Its pages get their memory now: a search writing
    // to fresh pages of a large table spends milliseconds per page, far
    // beyond its clock, between two time checks.
    for (std::uint64_t count = clusterCountForBudget(bytes); count >= kMinClusterCount; count /= 2) {
        if (count == clusterCount) return;
        LargeMemoryBlock granted = allocateLargeMemory(count * sizeof(TTCluster));
        if (!granted.base) continue;
        releaseLargeMemory(block);
        table = nullptr;
        clusterCount = 0;
        if (!backLargeMemory(granted) && count > kMinClusterCount) {
            releaseLargeMemory(granted);
            continue;
        }
        block = granted;
        table = static_cast<TTCluster*>(block.base);
        clusterCount = static_cast<std::uint32_t>(count);
        return;
    }
}

void TranspositionTable::clear() {
    if (table) std::memset(static_cast<void*>(table), 0, std::size_t{clusterCount} * sizeof(TTCluster));
}

}  // namespace morrow
