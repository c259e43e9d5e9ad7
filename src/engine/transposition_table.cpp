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

void TranspositionTable::save(TTSlot& slot, std::uint64_t key, Value value, Bound bound, int storedDepth,
                              Move move, Value staticEval, SaveRule rule) {
    TTEntry entry = slot.load();
    const auto check = static_cast<std::uint32_t>(key >> 32);
    const bool otherPosition = entry.keyCheck != check;
    if (move != kNoMove) {
        entry.move = move;
    } else if (otherPosition) {
        entry.move = kNoMove;  // a new position never inherits the old one's move
    }
    // Proven results may ask for more depth than the byte holds.
    const int depth = std::clamp(storedDepth, kMinStoredDepth, kMaxStoredDepth);
    if (rule == SaveRule::Always || otherPosition || depth > entry.storedDepth - 4 ||
        (rule == SaveRule::ByDepthOrExact && bound == BoundExact)) {
        entry.keyCheck = check;
        entry.value = static_cast<std::int16_t>(value);
        entry.staticEval = static_cast<std::int16_t>(staticEval);
        entry.generation = generation;
        entry.bound = bound;
        entry.storedDepth = static_cast<std::int8_t>(depth);
    }
    slot.store(entry);
}

}  // namespace morrow
