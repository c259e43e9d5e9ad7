#include "engine/transposition_table.h"

#include <cstring>
#include <thread>
#include <tuple>
#include <utility>

namespace morrow {

std::uint64_t clusterCountForBudget(std::uint64_t bytes) {
    for (int i = 8; i <= 30; ++i) {
        if ((std::uint64_t{64} << i) >= bytes) return std::uint64_t{1} << i;
    }
    return kMaxClusterCount;
}

namespace {

// The largest block of at most `count` clusters, and more than the smallest
// table, that the system grants (without its memory yet), with its count;
// no block when it grants none.
std::pair<LargeMemoryBlock, std::uint64_t> reserveClusters(std::uint64_t count) {
    for (; count > kMinClusterCount; count /= 2)
        if (const LargeMemoryBlock granted = allocateLargeMemory(count * sizeof(TTCluster)); granted.base)
            return {granted, count};
    return {LargeMemoryBlock{}, kMinClusterCount};
}

}  // namespace

// A block being given its memory by a thread of its own. The thread owns
// block and clusters until it raises ready; nobody else touches them before.
struct TranspositionTable::PreparedTable {
    std::uint64_t wanted = 0;  // the cluster count of the budget
    std::uint64_t asked = 0;   // the cluster count of the block the system granted first
    LargeMemoryBlock block;
    std::uint64_t clusters = 0;
    std::atomic<bool> ready{false};
    std::atomic<bool> abandoned{false};
    std::thread filler;

    // Gives the block its memory, a piece at a time so that an abandoned
    // resize stops soon; when the system cannot back it, a block of half
    // the count is tried, down to more than the smallest table. The pages
    // get their memory before any search sees them: a search writing to
    // fresh pages of a large table spends milliseconds per page, far beyond
    // its clock, between two time checks.
    void fill() {
        while (block.base && !abandoned.load()) {
            bool backed = true;
            for (std::size_t at = 0; backed && at < block.bytes && !abandoned.load(); at += kBackingChunkBytes)
                backed = backLargeMemory(block, at, kBackingChunkBytes);
            if (backed) break;
            releaseLargeMemory(block);
            std::tie(block, clusters) = reserveClusters(clusters / 2);
        }
        ready.store(true);
    }
};

TranspositionTable::TranspositionTable() { useSmallestTable(); }

TranspositionTable::~TranspositionTable() {
    abandonResize();
    releaseSwitchedOutTable();
    releaseLargeMemory(block);
}

std::uint32_t TranspositionTable::clusters() const {
    return prepared ? static_cast<std::uint32_t>(prepared->asked) : clustersInUse();
}

void TranspositionTable::publish(TTCluster* clusters, std::uint64_t count) {
    TableView& next = view.load(std::memory_order_relaxed) == &views[0] ? views[1] : views[0];
    next = {clusters, count - 1};
    view.store(&next, std::memory_order_release);
}

void TranspositionTable::useSmallestTable() {
    releaseLargeMemory(block);
    publish(smallestTable, kMinClusterCount);
    clear();
}

void TranspositionTable::abandonResize() {
    if (!prepared) return;
    prepared->abandoned.store(true);
    prepared->filler.join();
    releaseLargeMemory(prepared->block);
    prepared.reset();
}

void TranspositionTable::resize(std::uint64_t bytes) {
    const std::uint64_t wanted = clusterCountForBudget(bytes);
    if (prepared && prepared->wanted == wanted) return;
    abandonResize();
    if (wanted == clustersInUse()) return;
    // What the system grants is known at once; only its memory takes time.
    auto [granted, count] = reserveClusters(wanted);
    if (count == clustersInUse()) {
        releaseLargeMemory(granted);
        return;
    }
    if (!granted.base || block.bytes + granted.bytes > bytes) useSmallestTable();
    if (!granted.base) return;
    prepared = std::make_unique<PreparedTable>();
    prepared->wanted = wanted;
    prepared->asked = count;
    prepared->block = granted;
    prepared->clusters = count;
    prepared->filler = std::thread(&PreparedTable::fill, prepared.get());
}

bool TranspositionTable::adoptResizedTable() {
    releaseSwitchedOutTable();
    if (!switchToResizedTable()) return false;
    releaseSwitchedOutTable();
    return true;
}

bool TranspositionTable::switchToResizedTable() {
    // A block switched out earlier is still held by the search that did it.
    if (!prepared || !prepared->ready.load() || switchedOut.base) return false;
    // The filler has nothing left to do but to end (finishResize joins it first).
    if (prepared->filler.joinable()) prepared->filler.join();
    const bool switched = prepared->block.base != nullptr;
    if (switched) {
        switchedOut = block;
        block = prepared->block;
        publish(static_cast<TTCluster*>(block.base), prepared->clusters);
    }
    prepared.reset();
    return switched;
}

void TranspositionTable::releaseSwitchedOutTable() { releaseLargeMemory(switchedOut); }

void TranspositionTable::finishResize() {
    if (!prepared) return;
    prepared->filler.join();
    adoptResizedTable();
}

void TranspositionTable::giveBackAbove(std::uint64_t bytes) {
    if (prepared && prepared->asked * sizeof(TTCluster) > bytes) abandonResize();
    if (block.bytes > bytes) useSmallestTable();
}

void TranspositionTable::clear() {
    const TableView& inUse = *view.load(std::memory_order_relaxed);
    std::memset(static_cast<void*>(inUse.clusters), 0, (inUse.indexMask + 1) * sizeof(TTCluster));
}

}  // namespace morrow
