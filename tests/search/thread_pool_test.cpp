#include "search/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace morrow {
namespace {

TEST(ThreadPool, RequestsCountFromOneToTheCap) {
    EXPECT_EQ(searchThreadsFor(1), 1u);
    EXPECT_EQ(searchThreadsFor(4), 4u);
    EXPECT_EQ(searchThreadsFor(0), 1u);
    EXPECT_EQ(searchThreadsFor(-3), 1u);
    EXPECT_EQ(searchThreadsFor(kMaxSearchThreads), kMaxSearchThreads);
    EXPECT_EQ(searchThreadsFor(std::int64_t{1} << 40), kMaxSearchThreads);
}

// A new count keeps the threads the pool has, the main one first, and makes
// only the new ones, also when the pool passes eight threads (and its
// threads are placed on the machine's nodes).
TEST(ThreadPool, SetThreadsKeepsItsThreadsAndMakesOnlyTheNewOnes) {
    ThreadPool pool;
    pool.setThreads(1, 1);
    std::vector<const SearchThread*> before = {pool.threads.front().get()};
    for (unsigned requested : {4u, 2u, 0u, 3u}) {
        pool.setThreads(requested, 2);
        const unsigned expected = std::max(requested, 1u);
        ASSERT_EQ(pool.threads.size(), expected) << requested;
        EXPECT_EQ(pool.threadCount, expected);
        EXPECT_EQ(pool.multiPV, 2u);
        for (unsigned i = 0; i < expected; ++i) {
            EXPECT_EQ(pool.threads[i]->index, i);
            if (i < before.size()) {
                EXPECT_EQ(pool.threads[i].get(), before[i]) << requested << " threads, " << i;
            }
        }
        before.clear();
        for (const auto& thread : pool.threads) before.push_back(thread.get());
    }
    pool.setThreads(9, 1);
    EXPECT_EQ(pool.threads.front().get(), before.front());
    pool.setThreads(2, 1);
    EXPECT_EQ(pool.threads.size(), 2u);
    EXPECT_EQ(pool.threads.front().get(), before.front());
}

// Each thread makes its own position and clears its own tables before it
// parks: aligned, empty, the largest board.
TEST(ThreadPool, ThreadsSetUpAlignedEmptyBoardsThemselves) {
    ThreadPool pool;
    pool.setThreads(3, 1);
    pool.waitUntilSetUp();
    for (const auto& thread : pool.threads) {
        ASSERT_TRUE(thread->ready());
        const Position& pos = *thread->position;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&pos) % 64, 0u);
        EXPECT_EQ(pos.width, 20u);
        EXPECT_EQ(pos.height, 20u);
        EXPECT_EQ(pos.stoneCount, 0u);
        EXPECT_EQ(thread->pairHistory[kOrderingTableSize - 1][kOrderingTableSize - 1], 0);
    }
    MainSearchThread& main = pool.mainThread();
    EXPECT_EQ(main.callsUntilCheck, kNodesPerTimeCheck);
    EXPECT_EQ(main.chosenMove, kNoMove);
    EXPECT_EQ(main.listener, nullptr);
}

TEST(ThreadPool, NodesSearchedSumsTheSearchersPositions) {
    ThreadPool pool;
    pool.setThreads(3, 1);
    pool.waitUntilSetUp();
    pool.threads[0]->position->nodeCount = 1000;
    pool.threads[1]->position->nodeCount = 234;
    pool.threads[2]->position->nodeCount = 5;
    pool.searchers = {pool.threads[0].get(), pool.threads[1].get()};
    EXPECT_EQ(pool.nodesSearched(), 1234u);
}

// A thread whose search waits for a release, so that the test can watch
// it while it is busy.
class GatedThread : public SearchThread {
public:
    GatedThread() : SearchThread(7) {}
    void search() override {
        started.store(true);
        while (!released.load()) std::this_thread::yield();
        ++searches;
    }
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
    std::atomic<int> searches{0};
};

TEST(SearchThreadParking, WakeRunsOneSearchAndWaitReturnsAfterIt) {
    auto owned = std::make_unique<GatedThread>();  // far too large for the stack
    GatedThread& thread = *owned;
    thread.waitUntilIdle();  // parked from the start: returns at once
    for (int round = 1; round <= 3; ++round) {
        thread.started = false;
        thread.released = false;
        thread.wakeForSearch();
        while (!thread.started.load()) std::this_thread::yield();

        std::atomic<bool> waited{false};
        std::thread waiter([&] {
            thread.waitUntilIdle();
            waited = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(waited.load()) << "waitUntilIdle returned during the search";
        thread.released = true;
        waiter.join();
        EXPECT_EQ(thread.searches.load(), round);
    }
}

TEST(SearchThreadParking, DestroyingAParkedThreadEndsIt) {
    for (int i = 0; i < 5; ++i) {
        auto thread = std::make_unique<GatedThread>();
        thread.reset();  // joins; a hang here fails the test by its time-out
    }
}

// Result choice: one line and no depth limit let several threads vote with
// their scores and finished depths; under a depth limit the deepest finished
// thread decides (the main thread on a tie); several lines are the main thread's.
struct VoteCase {
    const char* name;
    unsigned multiPV;
    int depthLimit;
    struct Result {
        Square square;
        Value score;
        int finishedDepth;
    } results[3];
    unsigned chosen;
};

TEST(ThreadPool, ResultChoice) {
    const VoteCase cases[] = {
        {"two threads agree on the second's move", 1, 0, {{100, 10, 10}, {200, 30, 12}, {200, 20, 12}}, 1},
        {"a deep high score outvotes", 1, 0, {{100, 50, 20}, {200, 10, 5}, {300, 10, 5}}, 0},
        {"equal votes go to the higher score", 1, 0, {{100, 10, 0}, {200, 10, 0}, {300, 12, 0}}, 2},
        {"several lines: the main thread", 2, 0, {{100, 10, 10}, {200, 30, 12}, {200, 20, 12}}, 0},
        {"a depth limit: the deepest thread", 1, 9, {{100, 10, 10}, {200, 30, 12}, {200, 20, 12}}, 1},
        {"a depth limit: the main thread on a tie", 1, 9, {{100, 10, 12}, {200, 30, 12}, {200, 20, 11}}, 0},
    };
    ThreadPool pool;
    pool.setThreads(3, 1);
    pool.waitUntilSetUp();
    pool.searchers = {pool.threads[0].get(), pool.threads[1].get(), pool.threads[2].get()};
    for (const VoteCase& c : cases) {
        pool.multiPV = c.multiPV;
        SearchLimits limits;
        limits.depthLimit = c.depthLimit;
        for (unsigned i = 0; i < 3; ++i) {
            SearchThread& t = *pool.threads[i];
            t.rootMoves.assign(1, RootMove(makeMoveWord(c.results[i].square, Color::X)));
            t.rootMoves[0].score = c.results[i].score;
            t.finishedDepth = c.results[i].finishedDepth;
        }
        EXPECT_EQ(&pool.chooseResultThread(limits), pool.threads[c.chosen].get()) << c.name;
    }
}

}  // namespace
}  // namespace morrow
