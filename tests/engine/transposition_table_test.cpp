#include "engine/transposition_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

namespace morrow {
namespace {

constexpr std::uint64_t kSmallBudget = 16384;  // 2^8 clusters

// Keys of one cluster differ only in their high 32 bits.
constexpr std::uint64_t keyWith(std::uint32_t check, std::uint64_t index = 5) {
    return (std::uint64_t{check} << 32) | index;
}

TEST(ClusterCountForBudget, PicksTheLargestPowerOfTwoBelowTheBudgetWithinFloorAndCeiling) {
    struct Case {
        std::uint64_t bytes;
        std::uint64_t clusters;
    };
    const Case cases[] = {
        {1, 1u << 8},
        {16384, 1u << 8},
        {16385, 1u << 9},
        {262144, 1u << 12},
        {std::uint64_t{1} << 20, 1u << 14},
        {5242880, 1u << 17},
        {std::uint64_t{1} << 36, std::uint64_t{1} << 30},
        {(std::uint64_t{1} << 36) + 1, std::uint64_t{1} << 31},
        {std::numeric_limits<std::uint64_t>::max(), std::uint64_t{1} << 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clusterCountForBudget(c.bytes), c.clusters) << "budget " << c.bytes;
    }
}

TEST(StoredValues, ProvenScoresAreKeptRelativeToTheNode) {
    struct Case {
        Value value;
        int ply;
        Value stored;
    };
    const Case cases[] = {
        {31744, 5, 31749},   {-31744, 5, -31749}, {31743, 5, 31743}, {-31743, 5, -31743},
        {0, 7, 0},           {31990, 10, 32000},  {-31990, 10, -32000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueToStored(c.value, c.ply), c.stored) << c.value << " at ply " << c.ply;
        EXPECT_EQ(valueFromStored(c.stored, c.ply), c.value) << c.stored << " at ply " << c.ply;
    }
    EXPECT_EQ(valueFromStored(kValueNone, 5), kValueNone);
}

class TranspositionTableTest : public ::testing::Test {
protected:
    void SetUp() override { tt.resize(kSmallBudget); }

    // Fills a slot directly, as an earlier save would have left it.
    static void fill(TTSlot& slot, std::uint32_t check, int storedDepth, std::uint16_t generation, Move move = 0) {
        slot.store({move, check, 100, 50, generation, BoundLower, static_cast<std::int8_t>(storedDepth)});
    }

    TranspositionTable tt;
};

TEST_F(TranspositionTableTest, ProbeFindsSavedKeysAndUsesTheFirstFreeSlot) {
    const std::uint64_t a = keyWith(1), b = keyWith(2);
    TTCluster& cluster = *tt.clusterFor(a);
    ASSERT_EQ(tt.clusterFor(b), &cluster);

    auto [slotA, emptyA, foundA] = tt.probe(a);
    EXPECT_FALSE(foundA);
    EXPECT_EQ(&slotA, &cluster.first);
    tt.save(slotA, a, 10, BoundExact, 2, 0x421, 20);

    auto [again, entry, foundAgain] = tt.probe(a);
    EXPECT_TRUE(foundAgain);
    EXPECT_EQ(&again, &cluster.first);
    EXPECT_EQ(entry.value, 10);
    EXPECT_EQ(entry.staticEval, 20);
    EXPECT_EQ(entry.bound, BoundExact);
    EXPECT_EQ(entry.depth(), 2);
    EXPECT_EQ(entry.storedDepth, 2 + kStoredDepthOffset);
    EXPECT_EQ(entry.move, 0x421u);

    auto [slotB, emptyB, foundB] = tt.probe(b);
    EXPECT_FALSE(foundB);
    EXPECT_EQ(&slotB, &cluster.second);
    tt.save(slotB, b, -3, BoundUpper, 0, 0, kValueNone);
    EXPECT_TRUE(tt.probe(b).found);
    EXPECT_EQ(&tt.probe(b).slot, &cluster.second);
}

TEST_F(TranspositionTableTest, AnEmptyFirstSlotIsReturnedEvenWhenTheSecondHoldsTheKey) {
    const std::uint64_t key = keyWith(9);
    TTCluster& cluster = *tt.clusterFor(key);
    fill(cluster.second, 9, 10, 0);
    auto [slot, entry, found] = tt.probe(key);
    EXPECT_FALSE(found);
    EXPECT_EQ(&slot, &cluster.first);
}

TEST_F(TranspositionTableTest, AKeyWithZeroHighBitsLooksEmptyAfterItsSave) {
    const std::uint64_t key = keyWith(0, 77);
    auto [slot, entry, found] = tt.probe(key);
    tt.save(slot, key, 42, BoundExact, 10, 0x455, 0);
    EXPECT_EQ(slot.load().keyCheck, 0u);
    auto [again, entryAgain, foundAgain] = tt.probe(key);
    EXPECT_FALSE(foundAgain);
    EXPECT_EQ(&again, &slot);
}

TEST_F(TranspositionTableTest, AFullClusterGivesUpTheSlotWithTheSmallerDepthPlusGeneration) {
    struct Case {
        int firstDepth;
        std::uint16_t firstGeneration;
        int secondDepth;
        std::uint16_t secondGeneration;
        bool replacesFirst;
    };
    const Case cases[] = {
        {10, 0, 10, 0, true},     // tie: the first
        {10, 0, 11, 0, true},
        {11, 0, 10, 0, false},
        {20, 0, 13, 8, true},     // 20 against 21: written one search earlier costs 8
        {20, 0, 11, 8, false},    // 20 against 19
        {20, 8, 28, 0, true},     // tie again
        {-5, 0, 0, 0, true},      // stored depth is read signed
        {0, 0, -5, 0, false},
        {127, 0, 0, 65528, true}, // generation is read unsigned, with no wrap handling
    };
    const std::uint64_t key = keyWith(3);
    TTCluster& cluster = *tt.clusterFor(key);
    for (const Case& c : cases) {
        fill(cluster.first, 1, c.firstDepth, c.firstGeneration);
        fill(cluster.second, 2, c.secondDepth, c.secondGeneration);
        auto [slot, entry, found] = tt.probe(key);
        EXPECT_FALSE(found);
        EXPECT_EQ(&slot, c.replacesFirst ? &cluster.first : &cluster.second)
            << c.firstDepth << "+" << c.firstGeneration << " against " << c.secondDepth << "+" << c.secondGeneration;
    }
}

TEST_F(TranspositionTableTest, SaveKeepsTheMoveOfTheSamePositionOnlyWhenGivenNone) {
    struct Case {
        bool samePosition;
        Move oldMove;
        Move newMove;
        Move expected;
    };
    const Case cases[] = {
        {true, 0x421, 0, 0x421},
        {true, 0x421, 0x822, 0x822},
        {false, 0x421, 0, 0},
        {false, 0x421, 0x822, 0x822},
    };
    const std::uint64_t key = keyWith(5);
    for (const Case& c : cases) {
        TTSlot slot{};
        fill(slot, c.samePosition ? 5 : 6, 40, 0, c.oldMove);  // deep, so the other fields stay
        tt.save(slot, key, 1, BoundLower, 0, c.newMove, 0);
        EXPECT_EQ(slot.load().move, c.expected) << "same position " << c.samePosition << ", new move " << c.newMove;
    }
}

TEST_F(TranspositionTableTest, SaveKeepsADeeperResultOfTheSamePositionUnlessTheRuleAllows) {
    struct Case {  // depths in the stored form
        bool samePosition;
        int oldDepth;
        int newDepth;
        Bound bound;
        SaveRule rule;
        bool written;
    };
    const Case cases[] = {
        {true, 20, 17, BoundLower, SaveRule::ByDepth, true},
        {true, 20, 16, BoundLower, SaveRule::ByDepth, false},
        {true, 20, 16, BoundExact, SaveRule::ByDepth, false},
        {true, 20, 16, BoundExact, SaveRule::ByDepthOrExact, true},
        {true, 20, 16, BoundLower, SaveRule::ByDepthOrExact, false},
        {true, 20, 16, BoundUpper, SaveRule::ByDepthOrExact, false},
        {true, 20, 0, BoundUpper, SaveRule::Always, true},
        {false, 20, 0, BoundNone, SaveRule::ByDepth, true},
        {true, 3, 0, BoundNone, SaveRule::ByDepth, true},   // evaluation-only over a shallow entry
        {true, 4, 0, BoundNone, SaveRule::ByDepth, false},
    };
    const std::uint64_t key = keyWith(5);
    for (const Case& c : cases) {
        tt.newSearch();
        TTSlot written{};
        fill(written, c.samePosition ? 5 : 6, c.oldDepth, 0, 0x421);
        const TTEntry before = written.load();
        tt.save(written, key, -77, c.bound, c.newDepth - kStoredDepthOffset, 0x822, 33, c.rule);
        const TTEntry slot = written.load();
        EXPECT_EQ(slot.move, 0x822u);  // the move is written either way
        const TTEntry expected = c.written ? TTEntry{0x822, 5, -77, 33, tt.currentGeneration(), c.bound,
                                                     static_cast<std::int8_t>(c.newDepth)}
                                           : TTEntry{0x822, before.keyCheck, before.value, before.staticEval,
                                                     before.generation, before.bound, before.storedDepth};
        EXPECT_EQ(slot.keyCheck, expected.keyCheck);
        EXPECT_EQ(slot.value, expected.value);
        EXPECT_EQ(slot.staticEval, expected.staticEval);
        EXPECT_EQ(slot.generation, expected.generation);
        EXPECT_EQ(slot.bound, expected.bound);
        EXPECT_EQ(slot.storedDepth, expected.storedDepth)
            << "old " << c.oldDepth << ", new " << c.newDepth << ", bound " << int(c.bound);
    }
}

TEST_F(TranspositionTableTest, StoredDepthSaturatesToTheSignedByte) {
    struct Case {
        int depth;
        int stored;
    };
    const Case cases[] = {{127, 127}, {121, 127},   {120, 126},  {kEvaluationDepth, 0},
                          {-12, -6},  {-134, -128}, {-200, -128}};
    const std::uint64_t key = keyWith(8);
    for (const Case& c : cases) {
        auto [slot, entry, found] = tt.probe(key);
        tt.save(slot, key, valueToStored(kValueWin - 3, 3), BoundExact, c.depth, 0, kValueNone, SaveRule::Always);
        EXPECT_EQ(slot.load().storedDepth, c.stored) << "depth " << c.depth;
    }
    EXPECT_EQ(tt.probe(key).entry.value, kValueWin);
}

TEST_F(TranspositionTableTest, GenerationAdvancesByEightAndWraps) {
    EXPECT_EQ(tt.currentGeneration(), 0);
    tt.newSearch();
    EXPECT_EQ(tt.currentGeneration(), 8);
    for (int i = 1; i < 65536 / 8; ++i) tt.newSearch();
    EXPECT_EQ(tt.currentGeneration(), 0);
}

TEST_F(TranspositionTableTest, ResizeKeepsEntriesOnlyWhenTheClusterCountStays) {
    const std::uint64_t key = keyWith(12);
    tt.newSearch();
    tt.save(tt.probe(key).slot, key, 5, BoundExact, 10, 0x421, 0);

    tt.resize(kSmallBudget - 1000);  // still 2^8 clusters
    ASSERT_EQ(tt.clusters(), 1u << 8);
    EXPECT_TRUE(tt.probe(key).found);

    tt.resize(kSmallBudget + 1);
    tt.finishResize();
    ASSERT_EQ(tt.clusters(), 1u << 9);
    EXPECT_FALSE(tt.probe(key).found);
    EXPECT_EQ(tt.currentGeneration(), 8);  // ageing is not reset
    for (std::uint64_t i = 0; i < tt.clusters(); ++i) {
        const TTCluster& cluster = *tt.clusterFor(i);
        ASSERT_EQ(cluster.first.load().keyCheck | cluster.second.load().keyCheck | cluster.first.load().move, 0u)
            << "cluster " << i;
    }
}

TEST_F(TranspositionTableTest, ClearEmptiesEverySlotAndKeepsTheGeneration) {
    tt.newSearch();
    for (std::uint32_t check = 1; check <= 3; ++check) {
        for (std::uint64_t index = 0; index < tt.clusters(); ++index) {
            const std::uint64_t key = keyWith(check, index);
            tt.save(tt.probe(key).slot, key, 1, BoundExact, 10, 0x421, 0);
        }
    }
    tt.clear();
    EXPECT_EQ(tt.currentGeneration(), 8);
    for (std::uint64_t index = 0; index < tt.clusters(); ++index) {
        const TTCluster& cluster = *tt.clusterFor(index);
        const TTCluster empty{};
        ASSERT_EQ(std::memcmp(&cluster, &empty, sizeof cluster), 0) << "cluster " << index;
    }
}

// A slot caught between two saves holds the first word of one and the second
// of the other. Saves of two positions that differ only in key, value and
// move: either mix decodes to a key check of neither.
TEST(TTSlot, AMixOfTwoSavesMatchesNeitherKey) {
    const TTEntry first{0x421, 0x1234, 1111, 7, 8, BoundExact, 16};
    const TTEntry second{0x822, 0x5678, -2222, 7, 8, BoundExact, 16};
    TTSlot a, b;
    a.store(first);
    b.store(second);
    for (const auto& [keyFrom, dataFrom] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        TTSlot mixed;
        std::memcpy(static_cast<void*>(&mixed), static_cast<const void*>(keyFrom), 8);
        std::memcpy(reinterpret_cast<char*>(&mixed) + 8, reinterpret_cast<const char*>(dataFrom) + 8, 8);
        const std::uint32_t check = mixed.load().keyCheck;
        EXPECT_NE(check, first.keyCheck);
        EXPECT_NE(check, second.keyCheck);
    }
    EXPECT_EQ(a.load().value, 1111);
    EXPECT_EQ(b.load().move, 0x822u);
}

// Threads that save two positions into one slot while another probes them:
// whatever a probe finds is whole, the value saved with that very key,
// never one position's key with the other's value.
TEST_F(TranspositionTableTest, AProbeNeverFindsHalfOfAnotherSave) {
    const std::uint64_t keys[2] = {keyWith(21), keyWith(22)};
    const Value values[2] = {1111, -2222};
    std::atomic<bool> done{false};
    auto writer = [&](int k) {
        for (int i = 0; i < 200000; ++i) {
            // Always the first slot: it is given up for the other key each
            // time. The two saves differ in key, value and move only.
            tt.save(tt.clusterFor(keys[k])->first, keys[k], values[k], BoundExact, 10, 0x400 + k, values[k]);
        }
    };
    std::thread a(writer, 0), b(writer, 1);
    int mixed = 0;
    std::thread reader([&] {
        while (!done.load()) {
            for (int k = 0; k < 2; ++k) {
                const TTProbe probe = tt.probe(keys[k]);
                if (!probe.found) continue;
                if (probe.entry.value != values[k] || probe.entry.staticEval != values[k] ||
                    probe.entry.move != static_cast<Move>(0x400 + k))
                    ++mixed;
            }
        }
    });
    a.join();
    b.join();
    done = true;
    reader.join();
    EXPECT_EQ(mixed, 0);
}

// A new block gets its memory on a thread of its own: until a search adopts
// it, the table in use serves on with its entries, and a resize that cannot
// hold both blocks within its budget gives up the old one at once.
TEST(TableResize, TheTableInUseServesUntilTheNewOneIsAdopted) {
    TranspositionTable tt;
    tt.resize(std::uint64_t{1} << 20);  // 2^14 clusters: 512 KiB
    tt.finishResize();
    const std::uint64_t key = keyWith(77);
    tt.save(tt.probe(key).slot, key, 5, BoundExact, 10, 0x421, 0);

    tt.resize(std::uint64_t{4} << 20);
    EXPECT_EQ(tt.clusters(), 1u << 16);         // the size asked for
    EXPECT_EQ(tt.clustersInUse(), 1u << 14);    // the searches still use the old table
    EXPECT_TRUE(tt.probe(key).found);
    tt.finishResize();
    EXPECT_EQ(tt.clustersInUse(), 1u << 16);
    EXPECT_FALSE(tt.probe(key).found);
    EXPECT_FALSE(tt.adoptResizedTable());  // nothing more to take

    // Growing to 8 MiB within a budget of 8.5 MiB: the 2 MiB in use and the
    // 8 MiB to come do not fit together, so the smallest table serves meanwhile.
    tt.resize(std::uint64_t{17} << 19);
    EXPECT_EQ(tt.clustersInUse(), kMinClusterCount);
    tt.finishResize();
    EXPECT_EQ(tt.clustersInUse(), 1u << 18);

    // A resize asked for again while under way goes on; one asked back to
    // the size in use abandons it and keeps the table and its entries.
    tt.save(tt.probe(key).slot, key, 5, BoundExact, 10, 0x421, 0);
    tt.resize(std::uint64_t{64} << 20);
    tt.resize(std::uint64_t{64} << 20);
    tt.resize(std::uint64_t{17} << 19);
    EXPECT_EQ(tt.clusters(), 1u << 18);
    EXPECT_TRUE(tt.probe(key).found);
    EXPECT_FALSE(tt.adoptResizedTable());
}

// The thread that steers the searches switches to the resized table while
// others probe and save: from then on every probe of theirs lands in the
// new block, while saves into slots of the old one taken just before the
// switch still find their memory.
TEST(TableResize, ASwitchWhileOthersProbeMovesEveryLaterProbeToTheNewTable) {
    TranspositionTable tt;
    tt.resize(std::uint64_t{1} << 20);  // 2^14 clusters
    tt.finishResize();
    tt.resize(std::uint64_t{4} << 20);  // 2^16 clusters, getting their memory
    constexpr int kSearchers = 3;
    constexpr int kProbesAfterSwitch = 20000;
    std::atomic<const TTCluster*> newTable{nullptr};
    std::atomic<int> finished{0};
    int strays[kSearchers] = {};
    auto searcher = [&](int t) {
        std::uint64_t key = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(t + 1);
        for (int after = 0; after < kProbesAfterSwitch;) {
            const TTCluster* const table = newTable.load();
            key = key * 6364136223846793005ull + 1442695040888963407ull;
            TTSlot& slot = tt.probe(key).slot;
            tt.save(slot, key, 7, BoundExact, 5, 0x421, 7);
            if (!table) continue;
            ++after;
            const auto* cluster = reinterpret_cast<const TTCluster*>(&slot);
            if (cluster < table || cluster >= table + (1u << 16)) ++strays[t];
        }
        finished.fetch_add(1);
    };
    std::thread searchers[kSearchers];
    for (int t = 0; t < kSearchers; ++t) searchers[t] = std::thread(searcher, t);
    while (!tt.switchToResizedTable()) std::this_thread::yield();
    newTable.store(tt.clusterFor(0));
    for (std::thread& thread : searchers) thread.join();
    tt.releaseSwitchedOutTable();
    EXPECT_EQ(finished.load(), kSearchers);
    for (int t = 0; t < kSearchers; ++t) EXPECT_EQ(strays[t], 0) << "searcher " << t;
    EXPECT_EQ(tt.clustersInUse(), 1u << 16);
    EXPECT_FALSE(tt.switchToResizedTable());
}

}  // namespace
}  // namespace morrow
