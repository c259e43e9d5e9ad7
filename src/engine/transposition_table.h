// The shared hash table of search results, addressed by 64-bit position keys.
//
// Every search thread probes and saves without a lock. A slot holds its entry
// as two 64-bit words, each read and written whole, the first XORed with a
// scramble of the second: a slot read while another thread writes it decodes
// to a key check that matches no position (but by a chance of 2^-32), so no
// search ever takes half of one result and half of another. The searches
// find the table through one view (its clusters and their index mask, read
// together), which switchToResizedTable() replaces while they run. Every
// other call that changes the table runs on the command thread and only
// while no search uses the table.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

#include "board/types.h"
#include "platform/large_memory.h"

namespace morrow {

enum Bound : std::uint8_t {
    BoundNone = 0,   // the entry carries only a static evaluation
    BoundUpper = 1,
    BoundLower = 2,
    BoundExact = 3,  // both bits: contains the upper and the lower bound
};

// Depth offset of the stored form: storedDepth = depth + 6, so that an entry
// of the evaluation-only depth is stored as 0. Only this header converts.
inline constexpr int kStoredDepthOffset = 6;
inline constexpr int kMaxStoredDepth = 127;
inline constexpr int kMinStoredDepth = -128;

// The depth of an entry that stands for no search: a static evaluation, or
// a bound no search below the horizon gets beyond.
inline constexpr int kEvaluationDepth = -kStoredDepthOffset;

// One entry as the search reads it.
struct TTEntry {
    Move move;                 // 0 = no move
    std::uint32_t keyCheck;    // high 32 bits of the key; 0 marks an empty slot
    std::int16_t value;        // stored form (valueToStored); kValueNone = none
    std::int16_t staticEval;   // kValueNone = none
    std::uint16_t generation;  // table generation when written
    std::uint8_t bound;        // a Bound
    std::int8_t storedDepth;   // depth + kStoredDepthOffset

    // The depth the entry's result was searched to.
    constexpr int depth() const { return storedDepth - kStoredDepthOffset; }
};

// Where one entry lives; both words 0 is an empty slot.
class TTSlot {
public:
    TTEntry load() const {
        const std::uint64_t data = dataWord.load(std::memory_order_relaxed);
        const std::uint64_t keyAndMove = keyWord.load(std::memory_order_relaxed) ^ scramble(data);
        return {static_cast<Move>(keyAndMove),
                static_cast<std::uint32_t>(keyAndMove >> 32),
                static_cast<std::int16_t>(data),
                static_cast<std::int16_t>(data >> 16),
                static_cast<std::uint16_t>(data >> 32),
                static_cast<std::uint8_t>(data >> 48),
                static_cast<std::int8_t>(data >> 56)};
    }

    void store(const TTEntry& e) {
        const std::uint64_t data = std::uint64_t{static_cast<std::uint16_t>(e.value)} |
                                   std::uint64_t{static_cast<std::uint16_t>(e.staticEval)} << 16 |
                                   std::uint64_t{e.generation} << 32 | std::uint64_t{e.bound} << 48 |
                                   std::uint64_t{static_cast<std::uint8_t>(e.storedDepth)} << 56;
        const std::uint64_t keyAndMove = std::uint64_t{e.keyCheck} << 32 | e.move;
        keyWord.store(keyAndMove ^ scramble(data), std::memory_order_relaxed);
        dataWord.store(data, std::memory_order_relaxed);
    }

private:
    // Spreads a difference anywhere in the data word over the key check's
    // bits (an odd multiplier, so no two words scramble alike): a first word
    // decoded with another save's data word then fails the key check, even
    // when the two saves differ only in their value.
    static constexpr std::uint64_t scramble(std::uint64_t data) { return data * 0x9E3779B97F4A7C15ull; }

    std::atomic<std::uint64_t> keyWord;   // (key check, move) XOR the scrambled data word
    std::atomic<std::uint64_t> dataWord;  // value, static evaluation, generation, bound, depth
};
static_assert(sizeof(TTSlot) == 16);

// Two slots in half a cache line.
struct alignas(32) TTCluster {
    TTSlot first;
    TTSlot second;
};
static_assert(sizeof(TTCluster) == 32);

struct TTProbe {
    TTSlot& slot;   // the slot holding the key, or the one a save shall use
    TTEntry entry;  // what the slot held when probed
    bool found;
};

// The table as the searches address it: a key's cluster is
// clusters[key & indexMask].
struct TableView {
    TTCluster* clusters;
    std::uint64_t indexMask;  // the cluster count less one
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

// Cluster count for a memory budget in bytes: the largest power of two of
// 32-byte clusters strictly below the budget, between 2^8 and 2^31 clusters.
std::uint64_t clusterCountForBudget(std::uint64_t bytes);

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
    // Starts on the smallest table, which the object holds itself.
    TranspositionTable();
    // Ends a resize still under way.
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Asks for the table of a budget in bytes (clusterCountForBudget) and
    // returns at once. An unchanged cluster count keeps every entry. A new
    // block gets its memory on a thread of its own while the searches go on
    // with the table in use, which it replaces, empty, as soon as the memory
    // is in place: before the next search (adoptResizedTable) or inside the
    // one running (switchToResizedTable). A turn never waits for the system
    // to find and clear the pages, neither before its search nor inside it.
    // The two blocks are held together only when they fit the budget
    // together; otherwise the table in use gives way at once to the
    // smallest one. When the system refuses the block, the largest smaller
    // table it grants is taken, down to the smallest, which never fails:
    // the process never ends because of a size.
    void resize(std::uint64_t bytes);

    // Takes the table a resize prepared once its memory is in place, and
    // gives back the block it replaces; true when the table in use changed.
    // Called before every search.
    bool adoptResizedTable();

    // The same while a search runs, called by the one thread that steers
    // it: every thread addresses the new table from its next probe on. The
    // block replaced keeps its memory until releaseSwitchedOutTable(), since
    // the searches may still hold slots of it.
    bool switchToResizedTable();

    // Gives back the block a switch replaced; called once no search uses it.
    void releaseSwitchedOutTable();

    // Waits until the table a resize prepares has its memory and takes it.
    void finishResize();

    // Gives up at once a table in use, or a resize under way, that holds more
    // than bytes, so that other memory can take its place; the smallest
    // table serves until the next resize.
    void giveBackAbove(std::uint64_t bytes);

    // Ends a resize under way and gives its block back.
    void abandonResize();

    // Empties every slot of the table in use; the generation keeps its value.
    void clear();

    // Ages all entries by one search.
    void newSearch() { generation += 8; }

    TTCluster* clusterFor(std::uint64_t key) const {
        const TableView& v = *view.load(std::memory_order_acquire);
        return v.clusters + (key & v.indexMask);
    }

    // Inline: every node probes, and a result handed back through memory
    // would be read back at once in other widths than it was written.
    TTProbe probe(std::uint64_t key) {
        TTCluster& cluster = *clusterFor(key);
        const auto check = static_cast<std::uint32_t>(key >> 32);
        const TTEntry first = cluster.first.load();
        if (first.keyCheck == 0 || first.keyCheck == check) return {cluster.first, first, first.keyCheck != 0};
        const TTEntry second = cluster.second.load();
        if (second.keyCheck == 0 || second.keyCheck == check) return {cluster.second, second, second.keyCheck != 0};
        // Both slots hold other positions: replace the shallower one, each search
        // since an entry was written costing it 8 units of depth; a tie replaces the first.
        const int firstWorth = first.storedDepth + first.generation;
        const int secondWorth = second.storedDepth + second.generation;
        if (secondWorth < firstWorth) return {cluster.second, second, false};
        return {cluster.first, first, false};
    }

    // Writes a result searched to depth into the slot that probe() returned
    // for the key, by the rule, judged against what the slot holds now. The
    // stored depth saturates to its byte.
    void save(TTSlot& slot, std::uint64_t key, Value value, Bound bound, int depth, Move move, Value staticEval,
              SaveRule rule = SaveRule::ByDepth) {
        TTEntry entry = slot.load();
        const auto check = static_cast<std::uint32_t>(key >> 32);
        const bool otherPosition = entry.keyCheck != check;
        if (move != kNoMove) {
            entry.move = move;
        } else if (otherPosition) {
            entry.move = kNoMove;  // a new position never inherits the old one's move
        }
        // Proven results may ask for more depth than the byte holds.
        const int storedDepth = std::clamp(depth + kStoredDepthOffset, kMinStoredDepth, kMaxStoredDepth);
        if (rule == SaveRule::Always || otherPosition || storedDepth > entry.storedDepth - 4 ||
            (rule == SaveRule::ByDepthOrExact && bound == BoundExact)) {
            entry.keyCheck = check;
            entry.value = static_cast<std::int16_t>(value);
            entry.staticEval = static_cast<std::int16_t>(staticEval);
            entry.generation = generation;
            entry.bound = bound;
            entry.storedDepth = static_cast<std::int8_t>(storedDepth);
        }
        slot.store(entry);
    }

    // The table asked for: the one a resize prepares while it does, else
    // the one in use.
    std::uint32_t clusters() const;
    std::uint64_t bytes() const { return std::uint64_t{clusters()} * sizeof(TTCluster); }
    // The table the searches use now; may be read while they run.
    std::uint32_t clustersInUse() const {
        return static_cast<std::uint32_t>(view.load(std::memory_order_acquire)->indexMask + 1);
    }
    std::uint16_t currentGeneration() const { return generation; }
    bool usesLargePages() const { return block.largePageBytes != 0; }

private:
    struct PreparedTable;

    // Gives up the block in use for the table the object holds, emptied.
    void useSmallestTable();
    // Makes the searches address count clusters from there on.
    void publish(TTCluster* clusters, std::uint64_t count);

    // The view the searches read, one of two: a switch fills the other and
    // points the searches at it, so that no thread reads a view while it is
    // written. (A search switches at most once, since no resize is asked
    // for while it runs.)
    std::atomic<const TableView*> view{nullptr};
    TableView views[2] = {};
    std::uint16_t generation = 0;
    LargeMemoryBlock block;  // the block in use; none while the smallest table is
    LargeMemoryBlock switchedOut;  // the block a running search switched away from
    std::unique_ptr<PreparedTable> prepared;  // a resize under way
    TTCluster smallestTable[kMinClusterCount];
};

}  // namespace morrow
