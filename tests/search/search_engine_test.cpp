// The search engine as its users see it: the start-up state, searches with
// and without a listener, pondering, and the threads and the table under a
// memory limit.
#include "search/search_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/board_positions.h"

namespace morrow {
namespace {

using test::positionWith;

// X to move with four in a row on row 5: a five at either end.
std::unique_ptr<Position> fiveInOne() {
    return positionWith(15, 15, Color::X, {{5, 5}, {6, 5}, {7, 5}, {8, 5}}, {{5, 7}, {6, 8}, {9, 9}, {10, 3}},
                        Color::X);
}

SearchLimits depthLimit(int depth) {
    SearchLimits limits;
    limits.depthLimit = depth;
    return limits;
}

TEST(SearchEngine, StartsWithItsThreadsAndTheStartUpTable) {
    SearchEngine engine(3);
    EXPECT_EQ(engine.threadCount(), 3u);
    EXPECT_EQ(engine.tableBytes(), std::uint64_t{4} << 20);
}

// A search nobody listens to gives its result: the move, its score, the
// ranked root moves and a report of the whole window with the MultiPV lines.
TEST(SearchEngine, SearchGivesItsResult) {
    SearchEngine engine(1);
    const auto pos = fiveInOne();
    SearchLimits limits = depthLimit(4);
    limits.multiPV = 2;
    const SearchResult& result = engine.search(*pos, limits, nullptr);
    const Square five = moveSquare(result.move);
    EXPECT_TRUE(five == makeSquare(4, 5) || five == makeSquare(9, 5)) << five;
    EXPECT_EQ(result.score, kValueWin - 1);
    EXPECT_FALSE(result.ponderEnded);
    ASSERT_FALSE(result.rankedMoves.empty());
    EXPECT_EQ(result.rankedMoves.front(), result.move);
    EXPECT_EQ(result.report.lines.size(), 2u);
    EXPECT_EQ(result.report.alpha, -kValueInfinite);
    EXPECT_EQ(result.report.beta, kValueInfinite);
    EXPECT_GT(result.report.nodes, 0u);
    EXPECT_GE(result.report.elapsedMs, 1);
    EXPECT_EQ(engine.currentLimits().multiPV, 2u);
}

// Records what the search tells, from the main search thread.
class RecordingListener final : public SearchListener {
public:
    void iterationFinished(const SearchReport& report) override {
        const std::lock_guard lock(mutex);
        depths.push_back(report.depth);
        lineCounts.push_back(report.lines.size());
    }
    void searchFinished(const SearchResult& result) override {
        const std::lock_guard lock(mutex);
        results.push_back(result);
    }

    std::mutex mutex;
    std::vector<int> depths;
    std::vector<std::size_t> lineCounts;
    std::vector<SearchResult> results;
};

TEST(SearchEngine, TheListenerHearsEveryIterationAndTheEnd) {
    SearchEngine engine(1);
    const auto pos = positionWith(15, 15, Color::X, {{7, 7}, {8, 9}}, {{8, 8}, {6, 6}}, Color::X);
    RecordingListener listener;
    SearchLimits limits = depthLimit(5);
    limits.multiPV = 3;
    engine.beginSearch(*pos, limits, &listener, nullptr);
    engine.waitForSearch();
    const std::lock_guard lock(listener.mutex);
    EXPECT_EQ(listener.depths, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(listener.lineCounts, (std::vector<std::size_t>(5, 3)));
    ASSERT_EQ(listener.results.size(), 1u);
    EXPECT_NE(listener.results.front().move, kNoMove);
}

// A ponder search goes on until a command ends it: confirmed, it ends as a
// normal search does; stopped while unconfirmed, its result says so.
TEST(SearchEngine, APonderSearchWaitsForItsReply) {
    SearchEngine engine(1);
    const auto pos = positionWith(15, 15, Color::X, {{7, 7}}, {{8, 8}}, Color::X);
    for (const bool confirmed : {true, false}) {
        RecordingListener listener;
        engine.beginSearch(*pos, depthLimit(2), &listener, nullptr, true);
        EXPECT_TRUE(engine.pondering());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            const std::lock_guard lock(listener.mutex);
            EXPECT_TRUE(listener.results.empty()) << "a ponder search ended by itself";
        }
        if (confirmed) {
            engine.ponderHit();
            EXPECT_FALSE(engine.pondering());
        } else {
            engine.stop();
        }
        engine.waitForSearch();
        const std::lock_guard lock(listener.mutex);
        ASSERT_EQ(listener.results.size(), 1u);
        EXPECT_EQ(listener.results.front().ponderEnded, !confirmed);
        EXPECT_FALSE(engine.pondering());
    }
}

// Records the result of the search and the bytes of the table it used
// when it ended.
class TableSizeListener final : public SearchListener {
public:
    explicit TableSizeListener(const SearchEngine& searchEngine) : engine(searchEngine) {}
    void iterationFinished(const SearchReport&) override {}
    void searchFinished(const SearchResult& searchResult) override {
        const std::lock_guard lock(mutex);
        result = searchResult;
        finalTable = engine.tableBytesInUse();
    }

    const SearchEngine& engine;
    std::mutex mutex;
    SearchResult result;
    std::uint64_t finalTable = 0;
};

// A search begun before the memory of a larger table is in place takes the
// table over as soon as it is, all its threads together, and ends on it;
// the main thread then searches anew, so that with one thread a search to
// a depth finds what a search begun on the larger table finds. (Each case
// is tried again when the memory was in place as the search began, which a
// descheduled test thread may see, or only after it ended.)
TEST(SearchEngine, ASearchBegunBeforeTheResizedTableIsReadyEndsOnIt) {
    const auto pos = positionWith(15, 15, Color::X, {{7, 7}, {8, 6}, {9, 7}}, {{8, 8}, {6, 8}}, Color::O);
    const std::uint64_t budget = std::uint64_t{128} << 20;
    SearchLimits infinite;
    infinite.infinite = 1;
    const SearchLimits toDepth = depthLimit(16);
    SearchEngine ready(1);
    ready.resizeTable(budget);
    ready.finishTableResize();
    const SearchResult expected = ready.search(*pos, toDepth, nullptr);

    struct Case {
        unsigned threads;
        const SearchLimits& limits;
    };
    for (const Case& c : {Case{3, infinite}, Case{1, toDepth}}) {
        SCOPED_TRACE(c.threads);
        bool tested = false;
        for (int attempt = 0; attempt < 3 && !tested; ++attempt) {
            SearchEngine engine(c.threads);
            const std::uint64_t startUp = engine.tableBytesInUse();
            ASSERT_TRUE(engine.resizeTable(budget));
            const std::uint64_t larger = engine.tableBytes();
            ASSERT_GT(larger, startUp);
            TableSizeListener listener(engine);
            engine.beginSearch(*pos, c.limits, &listener, nullptr);
            const bool begunOnTheOldTable = engine.tableBytesInUse() == startUp;
            if (c.limits.infinite != 0) {
                // Bounded, so that a fault fails the test rather than hanging it.
                for (int i = 0; i < 20000 && engine.tableBytesInUse() != larger; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // searching on the new table
                engine.stop();
            }
            engine.waitForSearch();
            const std::lock_guard lock(listener.mutex);
            if (!begunOnTheOldTable || (c.limits.infinite == 0 && listener.finalTable != larger)) continue;
            tested = true;
            EXPECT_EQ(listener.finalTable, larger);
            EXPECT_EQ(engine.tableBytesInUse(), larger);
            EXPECT_NE(listener.result.move, kNoMove);
            if (c.limits.infinite != 0) continue;
            EXPECT_EQ(listener.result.move, expected.move);
            EXPECT_EQ(listener.result.score, expected.score);
            EXPECT_EQ(listener.result.finishedDepth, expected.finishedDepth);
            EXPECT_EQ(listener.result.rankedMoves, expected.rankedMoves);
        }
        if (!tested) GTEST_SKIP() << "the memory was in place as each search began, or only after it ended";
    }
}

// Under a memory limit the threads asked for give way first to the smallest
// table, and the table takes what the rest leaves; without a limit the
// threads asked for are made.
TEST(SearchEngine, ThreadsAndTableKeepWithinTheMemoryLimit) {
    SearchEngine engine(1);
    const std::uint64_t need = engine.memoryWithoutTable();
    EXPECT_FALSE(engine.setMemoryLimit(need));
    EXPECT_TRUE(engine.setMemoryLimit(need + (std::uint64_t{64} << 20)));

    engine.requestThreads(8);
    EXPECT_TRUE(engine.fitToMemory(true));
    const std::uint64_t smallestTable = kMinClusterCount * sizeof(TTCluster);
    const auto fitting =
        static_cast<unsigned>(1 + ((std::uint64_t{64} << 20) - smallestTable) / ThreadPool::threadBytes());
    ASSERT_LT(fitting, 8u);
    EXPECT_EQ(engine.threadCount(), fitting) << "as many more threads as fit in 64 MB beside the smallest table";
    EXPECT_LE(engine.tableBytes(), std::uint64_t{4} << 20);
    EXPECT_LE(engine.tableBudget(std::uint64_t{1} << 30), std::uint64_t{64} << 20);

    engine.setMemoryLimit(0);
    EXPECT_TRUE(engine.fitToMemory(false));
    EXPECT_EQ(engine.threadCount(), 8u);
    EXPECT_FALSE(engine.fitToMemory(false)) << "nothing to remake";
    EXPECT_EQ(engine.tableBudget(std::uint64_t{1} << 30), std::uint64_t{1} << 30);
    EXPECT_TRUE(engine.resizeTable(std::uint64_t{8} << 20));
    engine.finishTableResize();
    EXPECT_EQ(engine.tableBytes(), std::uint64_t{4} << 20);
}

// The memory the engine announces holds the network's while one is in use.
TEST(SearchEngine, TheNetworkInUseCountsInItsMemory) {
    ASSERT_NE(builtInNetwork(), nullptr);
    SearchEngine engine(1);
    const std::uint64_t without = engine.memoryWithoutTable();
    engine.useEvaluation({.weights = builtInNetwork(), .value = true});
    EXPECT_EQ(engine.memoryWithoutTable(), without + networkMemoryBytes(*builtInNetwork()));
    EXPECT_GT(networkMemoryBytes(*builtInNetwork()), builtInNetworkFile().size() / 2);
    engine.useEvaluation({});
    EXPECT_EQ(engine.memoryWithoutTable(), without);
}

}  // namespace
}  // namespace morrow
