// The search engine: the one object that owns the search machinery of a
// process that searches (the engine, self-play, the benchmarks, a fuzz
// target): the search threads and their workers, the transposition table,
// the limits and time budget of the running search, the reduction tables,
// the evaluation the searches use and the memory the engine may take.
// Everything above the search layer searches through it alone.
//
// All of it is called from one thread, the command loop, but for stop, which
// any thread may call at any time. A search runs on the engine's threads:
// beginSearch returns at once, and only stop, pondering, ponderHit and
// waitForSearch may be called while it runs; every other call waits for
// nothing and must wait until no search runs.
#pragma once

#include <cstdint>

#include "board/network.h"
#include "board/position.h"
#include "engine/memory_budget.h"
#include "engine/search_limits.h"
#include "search/root_moves.h"
#include "search/search_context.h"
#include "search/search_listener.h"
#include "search/thread_pool.h"

namespace morrow {

class SearchEngine {
public:
    // Builds the tables every search reads (the board's, the reductions at
    // the default caution), starts that many search threads (1 to
    // kMaxSearchThreads) and waits until they are set up, and gives the
    // table its start-up size with its memory in place. Evaluates with the
    // hand-written evaluation until told otherwise.
    explicit SearchEngine(unsigned threads = 1);
    // Stops a search still running and ends the threads and a resize of the
    // table under way.
    ~SearchEngine();
    SearchEngine(const SearchEngine&) = delete;
    SearchEngine& operator=(const SearchEngine&) = delete;

    // --- Searching ---

    // Waits for the previous search, gives every searcher (the main worker
    // and every other one that has set up) its own copy of the root and the
    // root moves (the candidates the filter leaves), and starts the search
    // on the main thread; returns at once. The listener, when there is one,
    // is told what the search finds. A ponder search thinks about the
    // opponent's expected reply, which the root holds, until ponderHit or
    // stop.
    void beginSearch(const Position& root, const SearchLimits& limits, SearchListener* listener,
                     const RootMoveFilter& filter, bool ponder = false);

    // A search that tells nobody, waited for: its result, valid until the
    // next search begins.
    const SearchResult& search(const Position& root, const SearchLimits& limits, const RootMoveFilter& filter);

    // The running search ends soon and reports what it has.
    void stop();
    // The running search is a ponder search the opponent's reply has not yet
    // confirmed.
    bool pondering() const;
    // The reply came: the ponder search goes on as the search of this turn,
    // under its time limits.
    void ponderHit();
    // Returns once no search runs (and the main thread is set up).
    void waitForSearch();
    // The limits of the running or last search.
    const SearchLimits& currentLimits() const { return context.limits; }

    // --- What the searches run on, changed while no search runs ---

    // What the searches' positions do with a network (useNetwork): its value
    // and its policy for the rules its weights serve, the hand-written
    // evaluation and no policy by default. The memory of a network the
    // positions keep counts in the engine's own.
    void useEvaluation(const NetworkUse& use) {
        evaluation = use;
        const bool kept = use.weights && (use.value || (use.policy && use.weights->hasPolicy()));
        memory.setUse(MemoryUse::EvaluationNetwork, kept ? networkMemoryBytes(*use.weights) : 0);
    }
    const NetworkUse& evaluationUse() const { return evaluation; }
    // Rebuilds the reduction tables for a caution of 0..4 (INFO CAUTION_FACTOR).
    void setCaution(int caution);
    // Forgets what earlier searches stored in the table.
    void clearTable();
    // Gives up a table still getting its memory (the engine is ending).
    void abandonTableResize();

    // --- Memory and threads ---

    // Counts memory of the process outside the engine (the game position).
    void setMemoryUse(MemoryUse use, std::uint64_t bytes) { memory.setUse(use, bytes); }
    // A limit for the whole process from now on (0: none); the threads and
    // the table keep within it from the next fitToMemory on. False when even
    // one thread and the smallest table need more than the limit.
    bool setMemoryLimit(std::uint64_t limitBytes);
    // The engine's own memory with one search thread and without a table.
    std::uint64_t memoryWithoutTable() const { return memoryWithThreads(1); }
    // The threads asked for from now on (searchThreadsFor); fitToMemory makes them.
    void requestThreads(std::int64_t requested) { requestedThreads = searchThreadsFor(requested); }
    // Under the memory limit: the threads asked for that fit beside the rest
    // of the engine and the smallest table, and the table in what is left.
    // The threads are made anew when threadsAsked or their count changes;
    // true when they were. The table gives its memory back before new
    // threads take theirs and grows only after old ones gave theirs back, so
    // that together they never pass the limit.
    bool fitToMemory(bool threadsAsked);
    unsigned threadCount() const { return pool.threadCount(); }
    // The budget a table of the given size gets under the memory limit.
    std::uint64_t tableBudget(std::uint64_t bytes) const;
    // Asks for the table of a budget and returns at once (the table gets its
    // memory on a thread of its own and serves as soon as it has it, from
    // the next time check of a search running then or from the next search
    // on); true when it gets the size of the budget.
    bool resizeTable(std::uint64_t budgetBytes);
    // Bytes of the table asked for last.
    std::uint64_t tableBytes() const { return context.table.bytes(); }
    // Bytes of the table the searches use now; may be asked while one runs.
    std::uint64_t tableBytesInUse() const { return std::uint64_t{context.table.clustersInUse()} * sizeof(TTCluster); }
    // Waits until the table asked for last has its memory, and takes it.
    void finishTableResize() { context.table.finishResize(); }

private:
    // The engine's own memory were it to keep this many search threads.
    std::uint64_t memoryWithThreads(unsigned threads) const;
    void makeThreads(unsigned threads);

    MemoryBudget memory;
    std::uint64_t memoryLimit = 0;  // bytes for the whole process; 0 = none
    unsigned requestedThreads = 1;  // the constructor's count, then requestThreads
    NetworkUse evaluation;
    SearchContext context;
    ThreadPool pool;  // declared after the context: its threads end before the context goes
};

}  // namespace morrow
