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
    pool.setThreads(1);
    std::vector<const SearchThread*> before = {pool.threads.front().get()};
    for (unsigned requested : {4u, 2u, 0u, 3u}) {
        pool.setThreads(requested);
        pool.waitUntilSetUp();
        const unsigned expected = std::max(requested, 1u);
        ASSERT_EQ(pool.threads.size(), expected) << requested;
        EXPECT_EQ(pool.threadCount, expected);
        for (unsigned i = 0; i < expected; ++i) {
            EXPECT_EQ(pool.threads[i]->worker().index, i);
            if (i < before.size()) {
                EXPECT_EQ(pool.threads[i].get(), before[i]) << requested << " threads, " << i;
            }
        }
        before.clear();
        for (const auto& thread : pool.threads) before.push_back(thread.get());
    }
    pool.setThreads(9);
    EXPECT_EQ(pool.threads.front().get(), before.front());
    pool.setThreads(2);
    EXPECT_EQ(pool.threads.size(), 2u);
    EXPECT_EQ(pool.threads.front().get(), before.front());
}

// Each thread makes its own worker before it parks: the main worker for the
// first, each with an aligned, empty position of the largest board and
// cleared tables.
TEST(ThreadPool, ThreadsMakeTheirWorkersThemselves) {
    ThreadPool pool;
    pool.setThreads(3);
    pool.waitUntilSetUp();
    for (const auto& thread : pool.threads) {
        ASSERT_TRUE(thread->ready());
        const SearchWorker& worker = thread->worker();
        const Position& pos = *worker.position;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&pos) % 64, 0u);
        EXPECT_EQ(pos.width, 20u);
        EXPECT_EQ(pos.height, 20u);
        EXPECT_EQ(pos.stoneCount, 0u);
        EXPECT_EQ(worker.pairHistory[kOrderingTableSize - 1][kOrderingTableSize - 1], 0);
    }
    EXPECT_NE(dynamic_cast<MainSearchWorker*>(&pool.threads[0]->worker()), nullptr);
    EXPECT_EQ(dynamic_cast<MainSearchWorker*>(&pool.threads[1]->worker()), nullptr);
    MainSearchWorker& main = pool.mainWorker();
    EXPECT_EQ(main.callsUntilCheck, kNodesPerTimeCheck);
    EXPECT_EQ(main.result.move, kNoMove);
    EXPECT_EQ(main.listener, nullptr);
}

TEST(ThreadPool, NodesSearchedSumsTheSearchersPositions) {
    ThreadPool pool;
    pool.setThreads(3);
    pool.waitUntilSetUp();
    pool.threads[0]->worker().position->nodeCount = 1000;
    pool.threads[1]->worker().position->nodeCount = 234;
    pool.threads[2]->worker().position->nodeCount = 5;
    pool.searchers = {&pool.threads[0]->worker(), &pool.threads[1]->worker()};
    EXPECT_EQ(pool.nodesSearched(), 1234u);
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

TEST(SearchThreadParking, WakeRunsTheTaskOnceAndWaitReturnsAfterIt) {
    Gate gate;
    SearchThread thread(7, gate.task());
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

TEST(SearchThreadParking, DestroyingAParkedThreadEndsIt) {
    Gate gate;
    for (int i = 0; i < 5; ++i) {
        auto thread = std::make_unique<SearchThread>(1, gate.task());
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
    pool.setThreads(3);
    pool.waitUntilSetUp();
    pool.searchers = {&pool.threads[0]->worker(), &pool.threads[1]->worker(), &pool.threads[2]->worker()};
    for (const VoteCase& c : cases) {
        SearchLimits limits;
        limits.multiPV = c.multiPV;
        limits.depthLimit = c.depthLimit;
        for (unsigned i = 0; i < 3; ++i) {
            SearchWorker& t = *pool.searchers[i];
            t.rootMoves.assign(1, RootMove(makeMoveWord(c.results[i].square, Color::X)));
            t.rootMoves[0].score = c.results[i].score;
            t.finishedDepth = c.results[i].finishedDepth;
        }
        EXPECT_EQ(&pool.chooseResultWorker(limits), pool.searchers[c.chosen]) << c.name;
    }
}

}  // namespace
}  // namespace morrow
