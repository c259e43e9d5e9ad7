// A small root loop for the search tests and the search benchmark: sets up a
// position from stone lists on the pool's main search thread, lists the root
// moves the way the root search does, and runs alphaBeta at increasing depths.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "board/board_tables.h"
#include "board/evaluation.h"
#include "board/position.h"
#include "engine/search_limits.h"
#include "engine/time_manager.h"
#include "engine/transposition_table.h"
#include "search/alpha_beta.h"
#include "search/move_ordering.h"
#include "search/move_picker.h"
#include "search/root_move.h"
#include "search/search_parameters.h"
#include "search/search_stack.h"
#include "search/search_tables.h"
#include "search/thread_pool.h"
#include "support/board_positions.h"

namespace morrow::test {


// Board tables, search tables, the transposition table and a pool with its
// main thread, set up once per process.
inline MainSearchWorker& searchWorker() {
    static const bool ready = [] {
        initBoardTables();
        buildSearchTables(kDefaultCaution);
        transpositionTable.resize(kStartupHashBytes);
        transpositionTable.finishResize();
        threadPool.setThreads(1);
        threadPool.waitUntilSetUp();
        return true;
    }();
    (void)ready;
    return threadPool.mainWorker();
}

// Limits under which the time check never stops a search.
inline void useDepthLimits() {
    searchLimits = SearchLimits{};
    searchLimits.depthLimit = kMaxSearchPly;
    timeManager.clock = steadyClockMs;
    searchWorker().callsUntilCheck = kNodesPerTimeCheck;
    threadPool.stop.store(false);
}

// The thread's position becomes a width x height board with the given
// stones and side to move, played under the given rule (under renju with the
// given colour as black), prepared as a search
// root with the evaluation bias a search starts from.
inline Position& setUpPosition(int width, int height, const std::vector<Stone>& xStones,
                               const std::vector<Stone>& oStones, Color toMove, Rule rule = Rule::ExactFive,
                               Color black = Color::X) {
    MainSearchWorker& thread = searchWorker();
    const auto board = positionWith(width, height, Color::X, xStones, oStones, toMove, rule);
    setBlackColor(*board, makeMoveWord(0, black));
    copyPosition(*thread.position, *board);
    thread.position->evaluationBias = kBaseEvaluationBias;
    return *thread.position;
}

// Root candidates as the root search lists them: nothing with a five on the
// board, else the picker's moves (defences when the side to move must
// defend), each square once.
inline std::vector<RootMove> rootMovesOf(Position& pos) {
    std::vector<RootMove> moves;
    const PlyState& state = currentState(pos);
    if (state.classCount[0][ClassHasFive] != 0 || state.classCount[1][ClassHasFive] != 0) return moves;
    SearchStack stack;
    initSearchStack(stack);
    MovePicker picker(searchWorker(), 0, stack.root(), mustDefend(pos));
    while (const Move m = picker.next(false)) moves.emplace_back(m);
    return moves;
}

struct SearchResult {
    Value score = -kValueInfinite;  // of the last completed iteration
    Move bestMove = 0;
    int completedDepth = 0;
    std::uint64_t nodes = 0;
    std::vector<RootMove> rootMoves;
};

// Forgets everything earlier searches learnt.
inline void clearSearchState() {
    transpositionTable.clear();
    clearOrderingTables(searchWorker());
}

// Iterative deepening from depth 1 to maxDepth with full windows; an
// iteration cut short by the stop flag is discarded.
inline SearchResult searchToDepth(Position& pos, int maxDepth) {
    MainSearchWorker& thread = searchWorker();
    SearchResult result;
    thread.rootMoves = rootMovesOf(pos);
    if (thread.rootMoves.empty()) thread.rootMoves.emplace_back(kNoMove);
    thread.lineIndex = 0;
    thread.deepestPly = 0;
    pos.evaluationBias = kBaseEvaluationBias;
    SearchStack stack;
    initSearchStack(stack);
    const std::uint64_t startNodes = pos.nodeCount;
    for (int depth = 1; depth <= maxDepth; ++depth) {
        for (RootMove& rm : thread.rootMoves) rm.previousScore = rm.score;
        const Value value = alphaBeta<NodeKind::Pv>(thread, stack.root(), -kValueInfinite, kValueInfinite, depth, false);
        std::stable_sort(thread.rootMoves.begin(), thread.rootMoves.end(), [](const RootMove& a, const RootMove& b) {
            return a.score != b.score ? a.score > b.score : a.previousScore > b.previousScore;
        });
        if (threadPool.stop.load()) break;
        result.score = value;
        result.completedDepth = depth;
    }
    result.bestMove = thread.rootMoves.front().pv.front();
    result.nodes = pos.nodeCount - startNodes;
    result.rootMoves = thread.rootMoves;
    return result;
}

}  // namespace morrow::test
