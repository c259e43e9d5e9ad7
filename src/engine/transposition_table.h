// The shared hash table of search results, addressed by 64-bit position keys.
//
// One search thread uses the table at a time and no lock is taken: entries are
// plain data written field by field. resize() and clear() run on the command
// thread and must only be called while no search uses the table (resize()
// gives the old block back to the system).
#pragma once

#include <cstdint>

#include "board/types.h"
#include "platform/large_memory.h"

namespace morrow {

enum Bound : std::uint8_t {
    BoundNone = 0,   // the entry carries only a static evaluation
    BoundUpper = 1,
    BoundLower = 2,
    BoundExact = 3,  // both bits: contains the upper and the lower bound
};

// Depth offset of the stored form: storedDepth = depth + 6, so the
// evaluation-only depth -6 is stored as 0.
inline constexpr int kStoredDepthOffset = 6;
inline constexpr int kMaxStoredDepth = 127;
inline constexpr int kMinStoredDepth = -128;

struct TTEntry {
    Move move;                 // 0 = no move
    std::uint32_t keyCheck;    // high 32 bits of the key; 0 marks an empty slot
    std::int16_t value;        // stored form (valueToStored); kValueNone = none
    std::int16_t staticEval;   // kValueNone = none
    std::uint16_t generation;  // table generation when written
    std::uint8_t bound;        // a Bound
    std::int8_t storedDepth;   // depth + kStoredDepthOffset
};
static_assert(sizeof(TTEntry) == 16);

// Two slots in half a cache line.
struct alignas(32) TTCluster {
    TTEntry first;
    TTEntry second;
};
static_assert(sizeof(TTCluster) == 32);

struct TTProbe {
    TTEntry& entry;  // the slot holding the key, or the one a save shall use
    bool found;
};

// Which saves may overwrite a deeper result of the same position.
enum class SaveRule {
    ByDepth,        // only when the new depth is not 4 or more below the old one
    ByDepthOrExact, // ByDepth, and always for an exact bound
    Always,         // proven results: every field is written
};

inline constexpr std::uint64_t kMinClusterCount = std::uint64_t{1} << 8;
inline constexpr std::uint64_t kMaxClusterCount = std::uint64_t{1} << 31;
inline constexpr std::uint64_t kStartupHashBytes = 5242880;

// HASH_SIZE takes kilobytes; its ceiling is 2^kMaxHashSizeLog2Kib KiB.
inline constexpr int kMaxHashSizeLog2Kib = 26;
inline constexpr std::uint32_t kMinHashSizeKib = 256;
inline constexpr std::uint32_t kMaxHashSizeKib = std::uint32_t{1} << kMaxHashSizeLog2Kib;

// Cluster count for a memory budget in bytes: the largest power of two of
// 32-byte clusters strictly below the budget, between 2^8 and 2^31 clusters.
std::uint64_t clusterCountForBudget(std::uint64_t bytes);

// Byte budget for an INFO HASH_SIZE value: its low 32 bits read unsigned as
// kilobytes, clamped to 256..2^26, times 1024. This is also the number the
// reply reports.
std::uint64_t hashSizeBudgetBytes(std::int64_t value);

// Scores at or beyond kValueProven in size are stored relative to the node,
// not the root, so that they stay right when found at another ply.
constexpr Value valueToStored(Value v, int ply) {
    return v >= kValueProven ? v + ply : v <= -kValueProven ? v - ply : v;
}

constexpr Value valueFromStored(Value v, int ply) {
    return v == kValueNone     ? kValueNone
           : v >= kValueProven ? v - ply
           : v <= -kValueProven ? v + ply
                                : v;
}

class TranspositionTable {
public:
    TranspositionTable() = default;
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Sizes the table for a budget in bytes; must run once before any probe. A new cluster count discards
    // every entry; an unchanged one keeps them all. When the system refuses the block, the largest smaller
    // table it grants is taken, down to the floor of kMinClusterCount clusters; when it refuses even the
    // floor, the table stays as it was. The process never ends because of a size.
    void resize(std::uint64_t bytes);

    // Empties every slot; the generation keeps its value.
    void clear();

    // Ages all entries by one search.
    void newSearch() { generation += 8; }

    TTCluster* clusterFor(std::uint64_t key) const {
        return table + (key & (clusterCount - 1));
    }

    TTProbe probe(std::uint64_t key);

    // Writes a result into the slot that probe() returned for the key.
    // storedDepth is depth + kStoredDepthOffset and saturates to the byte.
    void save(TTEntry& entry, std::uint64_t key, Value value, Bound bound, int storedDepth,
              Move move, Value staticEval, SaveRule rule = SaveRule::ByDepth);

    std::uint32_t clusters() const { return clusterCount; }
    std::uint64_t bytes() const { return std::uint64_t{clusterCount} * sizeof(TTCluster); }
    std::uint16_t currentGeneration() const { return generation; }
    bool usesLargePages() const { return block.largePageBytes != 0; }

private:
    TTCluster* table = nullptr;
    std::uint32_t clusterCount = 0;
    std::uint16_t generation = 0;
    LargeMemoryBlock block;
};

// The process-wide table; it lives until the process ends.
extern TranspositionTable& transpositionTable;

}  // namespace morrow
