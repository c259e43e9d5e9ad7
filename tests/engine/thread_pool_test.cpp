/*
 * Checks that a pool asked for any number of threads holds one newly reset main thread, and that
 * its node total adds up the threads it holds.
 */
#include "engine/thread_pool.h"

#include <gtest/gtest.h>

namespace morrow {
namespace {

TEST(ThreadPool, AnyRequestKeepsOneFreshMainThread) {
    ThreadPool pool;
    for (unsigned requested : {1u, 4u, 8u, 0u, static_cast<unsigned>(-3)}) {
        // Leaves a main thread with used values behind, so a call that kept its state would show
        // up below.
        pool.setThreads(1, 1);
        pool.mainThread().previousScore = 77;
        pool.mainThread().callsUntilCheck = 3;

        pool.setThreads(requested, 2);
        ASSERT_EQ(pool.threads.size(), 1u) << requested;
        EXPECT_EQ(pool.threadCount, 1u);
        EXPECT_EQ(pool.multiPV, 2u);
        MainSearchThread& main = pool.mainThread();
        EXPECT_EQ(main.index, 0u);
        EXPECT_EQ(main.previousScore, 0);
        EXPECT_EQ(main.callsUntilCheck, kNodesPerTimeCheck);
        EXPECT_FALSE(main.ponder);
        EXPECT_FALSE(main.stopAfterPonder);
    }
}

TEST(ThreadPool, NodesSearchedSumsEveryThread) {
    ThreadPool pool;
    pool.setThreads(1, 1);
    // Added by hand, since setThreads leaves just one thread and a sum needs two.
    pool.threads.push_back(std::make_unique<SearchThread>(1));
    pool.threads[0]->nodeCount = 1000;
    pool.threads[1]->nodeCount = 234;
    EXPECT_EQ(pool.nodesSearched(), 1234u);
}

}  // namespace
}  // namespace morrow
