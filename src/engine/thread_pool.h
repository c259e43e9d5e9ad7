// The search threads and the flags that start, stop and steer a search.
//
// The pool owns its threads; element 0 is always the main search thread,
// which runs the time checks and decides when the search ends. Flags that the
// command loop writes while a search runs are atomics, written by exchange.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/types.h"

namespace morrow {

class GameController;

// The pool never keeps more than this many search threads.
inline constexpr unsigned kMaxSearchThreads = 1;

// Countdown of node visits between two clock readings of the main thread.
inline constexpr int kNodesPerTimeCheck = 1024;

class SearchThread {
public:
    explicit SearchThread(unsigned index) : index(index) {}
    virtual ~SearchThread() = default;

    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    unsigned index;  // creation order; 0 for the main thread
    int lineIndex = 0;
    int deepestPly = 0;
    int iterationDepth = 0;
    int finishedDepth = 0;  // depth of the last iteration the thread completed
    std::int32_t evaluationBias = 0;
    std::uint64_t nodeCount = 0;  // nodes this thread has visited in the current search
};

class MainSearchThread final : public SearchThread {
public:
    MainSearchThread() : SearchThread(0) {}

    int callsUntilCheck = kNodesPerTimeCheck;
    std::atomic<bool> ponder{false};           // the running search is a ponder search
    std::atomic<bool> stopAfterPonder{false};  // time ran out while pondering
    GameController* gameController = nullptr;  // receives the output; null for the benchmark

    // Root-search state carried through the iterations of one search.
    bool rootFailLow = false;
    double bestMoveShifts = 0.0;
    Value previousScore = 0;
    double previousTimeShrink = 1.0;
    int bestMoveSinceDepth = 0;  // depth at which the current best root move became best
};

struct ThreadPool {
    std::atomic<bool> stop{false};
    unsigned multiPV = 1;
    unsigned threadCount = 0;
    std::vector<std::unique_ptr<SearchThread>> threads;

    // Replaces every thread by a new main thread and, up to the cap, further
    // plain threads; any request of at least 1 keeps one thread here.
    void setThreads(unsigned requested, unsigned newMultiPV);

    MainSearchThread& mainThread() { return static_cast<MainSearchThread&>(*threads.front()); }

    std::uint64_t nodesSearched() const;
};

extern ThreadPool threadPool;

}  // namespace morrow
