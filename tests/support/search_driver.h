// A search context and its main worker, without any thread, for the tests
// that call the searches directly and for a small root loop of their own:
// sets up a position from stone lists on the worker, lists the root moves
// the way the root search does, and runs alphaBeta at increasing depths.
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
#include "search/search_context.h"
#include "search/search_parameters.h"
#include "search/search_stack.h"
#include "search/search_tables.h"
#include "search/search_worker.h"
#include "support/board_positions.h"

namespace morrow::test {

// What searchToDepth found.
struct DeepeningResult {
    Value score = -kValueInfinite;  // of the last completed iteration
    Move bestMove = 0;
    int completedDepth = 0;
    std::uint64_t nodes = 0;
    std::vector<RootMove> rootMoves;
};

// Several MB: made on the heap (newSearchDriver).
struct SearchDriver {
    SearchContext context;
    MainSearchWorker worker{context};

    // Limits under which the time check never stops a search, the stop flag
    // down and the steady clock.
    void useDepthLimits() {
        context.limits = SearchLimits{};
        context.limits.depthLimit = kMaxSearchPly;
        context.time.clock = steadyClockMs;
        context.stop.store(false);
        worker.callsUntilCheck = kNodesPerTimeCheck;
    }

    // Forgets everything earlier searches learnt.
    void clear() {
        context.table.clear();
        clearOrderingTables(worker);
    }

    // The worker's position becomes a width x height board with the given
    // stones and side to move, played under the given rule (under renju
    // with the given colour as black), prepared as a search root with the
    // evaluation bias a search starts from.
    Position& setUpPosition(int width, int height, const std::vector<Stone>& xStones, const std::vector<Stone>& oStones,
                            Color toMove, Rule rule = Rule::ExactFive, Color black = Color::X) {
        const auto board = positionWith(width, height, Color::X, xStones, oStones, toMove, rule);
        setBlackColor(*board, makeMoveWord(0, black));
        copyPosition(*worker.position, *board);
        worker.position->evaluationBias = kBaseEvaluationBias;
        return *worker.position;
    }

    // Root candidates as the root search lists them: nothing with a five on
    // the board, else the picker's moves (defences when the side to move
    // must defend), each square once.
    std::vector<RootMove> rootMovesOf(Position& pos) {
        std::vector<RootMove> moves;
        const PlyState& state = currentState(pos);
        if (state.classCount[0][ClassHasFive] != 0 || state.classCount[1][ClassHasFive] != 0) return moves;
        SearchStack stack;
        initSearchStack(stack);
        MovePicker picker(worker, 0, stack.root(), mustDefend(pos));
        while (const Move m = picker.next(false)) moves.emplace_back(m);
        return moves;
    }

    // Iterative deepening of the worker's position from depth 1 to maxDepth
    // with full windows; an iteration cut short by the stop flag is
    // discarded.
    DeepeningResult searchToDepth(Position& pos, int maxDepth) {
        DeepeningResult result;
        worker.rootMoves = rootMovesOf(pos);
        if (worker.rootMoves.empty()) worker.rootMoves.emplace_back(kNoMove);
        worker.lineIndex = 0;
        worker.deepestPly = 0;
        pos.evaluationBias = kBaseEvaluationBias;
        SearchStack stack;
        initSearchStack(stack);
        const std::uint64_t startNodes = pos.nodeCount;
        for (int depth = 1; depth <= maxDepth; ++depth) {
            for (RootMove& rm : worker.rootMoves) rm.previousScore = rm.score;
            const Value value =
                alphaBeta<NodeKind::Pv>(worker, stack.root(), -kValueInfinite, kValueInfinite, depth, false);
            std::stable_sort(worker.rootMoves.begin(), worker.rootMoves.end(),
                             [](const RootMove& a, const RootMove& b) {
                                 return a.score != b.score ? a.score > b.score : a.previousScore > b.previousScore;
                             });
            if (context.stop.load()) break;
            result.score = value;
            result.completedDepth = depth;
        }
        result.bestMove = worker.rootMoves.front().pv.front();
        result.nodes = pos.nodeCount - startNodes;
        result.rootMoves = worker.rootMoves;
        return result;
    }
};

// A driver with the board tables built, the reductions at the default
// caution, the table at its start-up size and depth limits.
inline std::unique_ptr<SearchDriver> newSearchDriver() {
    initBoardTables();
    auto driver = std::make_unique<SearchDriver>();
    buildSearchTables(driver->context.tables, kDefaultCaution);
    driver->context.table.resize(kStartupHashBytes);
    driver->context.table.finishResize();
    driver->context.searchers = {&driver->worker};
    driver->useDepthLimits();
    return driver;
}

}  // namespace morrow::test
