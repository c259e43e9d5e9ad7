#include "search/thread_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "board/board_tables.h"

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

class ThreadPoolTest : public ::testing::Test {
protected:
    void SetUp() override { initBoardTables(); }

    std::unique_ptr<SearchContext> context = std::make_unique<SearchContext>();
    ThreadPool pool{*context};
};

// A new count keeps the threads the pool has, the main one first, and makes
// only the new ones, also when the pool passes eight threads (and its
// threads are placed on the machine's nodes).
TEST_F(ThreadPoolTest, SetThreadsKeepsItsThreadsAndMakesOnlyTheNewOnes) {
    pool.setThreads(1);
    std::vector<const SearchThread*> before = {&pool.mainThread()};
    for (unsigned requested : {4u, 2u, 0u, 3u}) {
        pool.setThreads(requested);
        pool.waitUntilSetUp();
        const unsigned expected = std::max(requested, 1u);
        ASSERT_EQ(pool.threadCount(), expected) << requested;
        for (unsigned i = 0; i < expected; ++i) {
            EXPECT_EQ(pool.thread(i).worker().index, i);
            if (i < before.size()) {
                EXPECT_EQ(&pool.thread(i), before[i]) << requested << " threads, " << i;
            }
        }
        before.clear();
        for (unsigned i = 0; i < expected; ++i) before.push_back(&pool.thread(i));
    }
    pool.setThreads(9);
    EXPECT_EQ(&pool.mainThread(), before.front());
    pool.setThreads(2);
    EXPECT_EQ(pool.threadCount(), 2u);
    EXPECT_EQ(&pool.mainThread(), before.front());
}

// Each thread makes its own worker before it parks: the main worker for the
// first, each with an aligned, empty position of the largest board and
// cleared tables, sharing the pool's context.
TEST_F(ThreadPoolTest, ThreadsMakeTheirWorkersThemselves) {
    pool.setThreads(3);
    pool.waitUntilSetUp();
    ASSERT_EQ(pool.readyWorkers().size(), 3u);
    for (unsigned i = 0; i < 3; ++i) {
        ASSERT_TRUE(pool.thread(i).ready());
        const SearchWorker& worker = pool.thread(i).worker();
        EXPECT_EQ(pool.readyWorkers()[i], &worker);
        EXPECT_EQ(&worker.context, context.get());
        const Position& pos = *worker.position;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&pos) % 64, 0u);
        EXPECT_EQ(pos.width, 20u);
        EXPECT_EQ(pos.height, 20u);
        EXPECT_EQ(pos.stoneCount, 0u);
        EXPECT_EQ(worker.pairHistory[kOrderingTableSize - 1][kOrderingTableSize - 1], 0);
    }
    EXPECT_NE(dynamic_cast<MainSearchWorker*>(&pool.thread(0).worker()), nullptr);
    EXPECT_EQ(dynamic_cast<MainSearchWorker*>(&pool.thread(1).worker()), nullptr);
    MainSearchWorker& main = pool.mainWorker();
    EXPECT_EQ(main.callsUntilCheck, kNodesPerTimeCheck);
    EXPECT_EQ(main.result.move, kNoMove);
    EXPECT_EQ(main.listener, nullptr);
}

TEST_F(ThreadPoolTest, NodesSearchedSumsTheSearchersPositions) {
    pool.setThreads(3);
    pool.waitUntilSetUp();
    pool.thread(0).worker().position->nodeCount = 1000;
    pool.thread(1).worker().position->nodeCount = 234;
    pool.thread(2).worker().position->nodeCount = 5;
    context->searchers = {&pool.thread(0).worker(), &pool.thread(1).worker()};
    EXPECT_EQ(context->nodesSearched(), 1234u);
}

// A task that waits for a release, so that the test can watch its thread
// while it is busy.
struct Gate {
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
    std::atomic<int> searches{0};

    SearchThread::Task task() {
        return [this](SearchWorker&) {
            started.store(true);
            while (!released.load()) std::this_thread::yield();
            ++searches;
        };
    }
};

TEST_F(ThreadPoolTest, WakeRunsTheTaskOnceAndWaitReturnsAfterIt) {
    Gate gate;
    SearchThread thread(7, *context, gate.task());
    thread.waitUntilIdle();  // parked from the start: returns at once
    EXPECT_EQ(thread.worker().index, 7u);
    for (int round = 1; round <= 3; ++round) {
        gate.started = false;
        gate.released = false;
        thread.wakeForSearch();
        while (!gate.started.load()) std::this_thread::yield();

        std::atomic<bool> waited{false};
        std::thread waiter([&] {
            thread.waitUntilIdle();
            waited = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(waited.load()) << "waitUntilIdle returned during the search";
        gate.released = true;
        waiter.join();
        EXPECT_EQ(gate.searches.load(), round);
    }
}

TEST_F(ThreadPoolTest, DestroyingAParkedThreadEndsIt) {
    Gate gate;
    for (int i = 0; i < 5; ++i) {
        auto thread = std::make_unique<SearchThread>(1, *context, gate.task());
        thread.reset();  // joins; a hang here fails the test by its time-out
    }
}

}  // namespace
}  // namespace morrow
