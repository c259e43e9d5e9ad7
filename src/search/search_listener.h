// What a search tells whoever started it, as values: a report after each
// iteration of the main worker, and the result at the end. The protocol's
// search session listens to the searches it starts and turns them into
// output lines and its move; the benchmark, self-play and the swap2 line
// searches take the result of searches that tell nobody.
#pragma once

#include <cstdint>
#include <vector>

#include "board/types.h"
#include "search/root_move.h"

namespace morrow {

// A worker's search as it stands.
struct SearchReport {
    int depth = 0;                  // the iteration begun last
    int selectiveDepth = 0;         // the deepest ply reached
    int lineIndex = 0;              // the line searched last: later lines hold the previous iteration's scores
    Value alpha = -kValueInfinite;  // the window of that line
    Value beta = kValueInfinite;
    std::uint64_t nodes = 0;      // of every worker of the search
    std::int64_t elapsedMs = 0;   // since the search was requested, plus 1
    std::vector<RootMove> lines;  // the first root moves, best first, as many as the limits' MultiPV
};

// The end of a search.
struct SearchResult {
    // Of the worker whose move is played, over the whole window.
    SearchReport report;
    Move move = kNoMove;        // the first move of its best line; kNoMove when the root had none
    Move ponderMove = kNoMove;  // the reply the search expects to it, when it knows one
    Value score = 0;            // of that line
    int finishedDepth = 0;      // the deepest iteration that worker completed
    bool quickMove = false;     // the move had next to no time: a ponder search would gain nothing
    bool ponderEnded = false;   // a ponder search that ended before its reply came: nothing is to be played
    // The root moves in the final order, best first, those that reach the
    // position of an earlier one left out.
    std::vector<Move> rankedMoves;
};

class SearchListener {
public:
    virtual ~SearchListener() = default;

    // The main worker has finished an iteration. Runs on the main search
    // thread.
    virtual void iterationFinished(const SearchReport& report) = 0;

    // The search has ended and its result is chosen. Runs on the main
    // search thread, which stays busy until it returns.
    virtual void searchFinished(const SearchResult& result) = 0;
};

}  // namespace morrow
