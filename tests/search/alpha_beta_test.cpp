/*
 * Checks the alpha-beta search on fixed boards, through two routes. Some tests deepen from the
 * root with searchToDepth and look at scores, best moves, node counts and the principal variation.
 * The others call alphaBeta directly on one node, after preparing by hand the stack entries, stop
 * flag or table entry that a parent or an earlier search would have left. Both share the fixture's
 * worker, context, table and stack, so tests that loop over table or history effects clear the
 * search state before setting up each position. The position's node counter serves as evidence:
 * unchanged, it shows that a node returned without making a move.
 */
#include "search/alpha_beta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "board/evaluation.h"
#include "search/move_ordering.h"
#include "search/move_picker.h"
#include "search/search_rules.h"
#include "support/policy_network_file.h"
#include "support/search_fixture.h"

namespace morrow {
namespace {

using test::DeepeningResult;
using test::Stone;
using test::stoneMove;

using AlphaBetaTest = test::SearchNodeTest;

// One board searched at each depth from 1 to maxDepth. Without a score the test only demands that
// the position is not a proven loss; an empty bestMoves list leaves the move unchecked.
struct RootCase {
    const char* name;
    int size;
    std::vector<Stone> x, o;
    int maxDepth;
    std::optional<Value> score;    // exact score at every depth, when known
    std::vector<Stone> bestMoves;  // the best move is one of these, when given
};

// A 5 x 5 board filled without a five for either side.
RootCase fullBoardCase() {
    // The pattern (x + 2y) % 4 < 2 gives X the squares of residue 0 and 1. Row 0 reads X X O O X,
    // row 1 O O X X O, columns alternate, and both long diagonals read X O O X X, so no run
    // exceeds two stones. X gets 13 stones and O 12, and the draw scores 0.
    RootCase c{"full board: a draw", 5, {}, {}, 3, 0, {}};
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 5; ++y) ((x + 2 * y) % 4 < 2 ? c.x : c.o).push_back({x, y});
    return c;
}

// X to move in every case.
TEST_F(AlphaBetaTest, RootResults) {
    // Scores count plies: a five by X on ply n is kValueWin - n, a loss on ply n is -kValueWin +
    // n. In the four-three case (6,7) makes a four in the row and a three in the column; O must
    // answer at (7,7), X makes an open four on ply 3 and a five on ply 5. As a given score must
    // hold at every depth, even depth 1 has to find it.
    const RootCase cases[] = {
        {"five in one",
         15,
         {{5, 5}, {6, 5}, {7, 5}, {8, 5}},
         {{5, 7}, {6, 8}, {9, 9}, {10, 3}},
         4,
         31999,
         {{4, 5}, {9, 5}}},
        {"four-three: five at the fifth ply",
         15,
         {{3, 7}, {4, 7}, {5, 7}, {6, 8}, {6, 9}},
         {{2, 7}, {10, 10}, {11, 4}, {12, 12}, {0, 0}},
         4,
         kValueWin - 5,
         {{6, 7}}},
        {"open four: five at the third ply",
         15,
         {{5, 5}, {6, 5}, {7, 5}},
         {{5, 7}, {6, 8}, {9, 9}},
         4,
         kValueWin - 3,
         {{4, 5}, {8, 5}}},
        {"block the only completion of a four",
         15,
         {{3, 2}, {8, 8}, {9, 11}},
         {{3, 3}, {3, 4}, {3, 5}, {3, 6}, {11, 8}},
         5,
         std::nullopt,
         {{3, 7}}},
        {"stop an open three next to its stones",
         15,
         {{8, 9}, {10, 11}, {12, 4}},
         {{5, 7}, {6, 7}, {7, 7}, {11, 11}},
         5,
         std::nullopt,
         {{4, 7}, {8, 7}}},
        {"lost: the opponent has two five squares",
         15,
         {{2, 2}, {8, 8}, {8, 10}},
         {{5, 3}, {5, 4}, {5, 5}, {5, 6}, {11, 11}},
         3,
         -kValueWin + 2,
         {}},
        {"no move with a five of the opponent on the board",
         15,
         {{1, 1}, {2, 9}},
         {{3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}},
         2,
         1 - kValueWin,
         {}},
        fullBoardCase(),
    };
    // The same with a policy that orders the quiet moves: threats and forced
    // replies keep their place before them.
    const auto policy = test::builtInWeightsWithPolicyHead(-0.5f, 0.75f);
    ASSERT_NE(policy, nullptr);
    // Both passes play the same cases with the same expectations, so a policy may change the order
    // of moves but neither the exact scores nor the accepted best moves.
    for (const NetworkUse use : {NetworkUse{}, NetworkUse{.weights = policy.get(), .policy = true}})
        for (const RootCase& c : cases) {
            // The second pass meets the same positions again; without this, results left from the
            // first could answer for it.
            clearSearchState();
            Position& pos = setUpPosition(c.size, c.size, c.x, c.o, Color::X);
            useNetwork(pos, use);
            const char* const with = use.policy ? " with a policy" : "";
            for (int depth = 1; depth <= c.maxDepth; ++depth) {
                const DeepeningResult result = searchToDepth(pos, depth);
                ASSERT_EQ(result.completedDepth, depth) << c.name << with;
                if (c.score) {
                    EXPECT_EQ(result.score, *c.score) << c.name << with << " at depth " << depth;
                } else {
                    // No exact value is known here, but the defence must hold: a score at or below
                    // -kValueProven would mean the search believes X is lost.
                    EXPECT_GT(result.score, -kValueProven) << c.name << with << " at depth " << depth;
                }
                if (!c.bestMoves.empty()) {
                    const bool listed = std::any_of(c.bestMoves.begin(), c.bestMoves.end(), [&](Stone s) {
                        return sameMove(result.bestMove, stoneMove(s, Color::X));
                    });
                    EXPECT_TRUE(listed) << c.name << with << " at depth " << depth << ": best move square "
                                        << moveSquare(result.bestMove);
                }
            }
        }
}

// After the first root move has set alpha, a root move that does not beat it
// is marked with -infinity; the principal variation starts with the best move.
TEST_F(AlphaBetaTest, RootMovesThatFailLowAreMarked) {
    Position& pos =
        setUpPosition(15, 15, {{5, 5}, {6, 5}, {7, 5}, {8, 5}}, {{5, 7}, {6, 8}, {9, 9}, {10, 3}}, Color::X);
    const DeepeningResult result = searchToDepth(pos, 3);
    // Both (4,5) and (9,5) complete the five. The one searched second only equals kValueWin - 1
    // and does not beat alpha, so it is marked like the moves that do not win.
    ASSERT_GT(result.rootMoves.size(), 2u);
    EXPECT_EQ(result.rootMoves[0].score, kValueWin - 1);
    EXPECT_EQ(result.rootMoves[0].pv.front(), result.bestMove);
    for (std::size_t k = 1; k < result.rootMoves.size(); ++k)
        EXPECT_EQ(result.rootMoves[k].score, -kValueInfinite) << k;
}

// A middle-game position with threes but no fours, X to move; no side wins
// within the depths searched here.
const std::vector<Stone> kMiddleGameX = {{7, 7}, {6, 3}, {6, 9}, {7, 6}, {6, 12}, {4, 13}, {4, 4}, {6, 14}};
// X has eight stones to O's seven and is still to move: the side to move is passed to
// setUpPosition explicitly, not derived from the stone counts.
const std::vector<Stone> kMiddleGameO = {{7, 5}, {8, 7}, {6, 11}, {9, 7}, {6, 10}, {4, 10}, {5, 8}};

TEST_F(AlphaBetaTest, SameSearchFromAClearedStateGivesTheSameTree) {
    Position& pos = setUpPosition(15, 15, kMiddleGameX, kMiddleGameO, Color::X);
    const DeepeningResult first = searchToDepth(pos, 10);
    clearSearchState();
    const DeepeningResult second = searchToDepth(pos, 10);
    // A floor on the tree size, so that equal node counts below mean something.
    EXPECT_GT(first.nodes, 1000u);
    EXPECT_EQ(first.nodes, second.nodes);
    EXPECT_EQ(first.bestMove, second.bestMove);
    EXPECT_EQ(first.score, second.score);
}

// Every move of the best line can be played in turn, each by the side to move.
TEST_F(AlphaBetaTest, PrincipalVariationIsAPlayableLine) {
    Position& pos = setUpPosition(15, 15, kMiddleGameX, kMiddleGameO, Color::X);
    const DeepeningResult result = searchToDepth(pos, 8);
    const std::vector<Move>& pv = result.rootMoves.front().pv;
    ASSERT_GE(pv.size(), 2u);
    // Each move is tested on the board left by the moves before it, so a line that repeats a
    // square or has the wrong side moving fails at that index.
    for (std::size_t k = 0; k < pv.size(); ++k) {
        ASSERT_TRUE(isPlayableMove(pos, pv[k])) << "move " << k << " of the line";
        makeMove(pos, pv[k]);
    }
    // Moves are taken back last first. The decrement inside the condition lets the unsigned index
    // run from size - 1 down to 0 without wrapping.
    for (std::size_t k = pv.size(); k-- > 0;) undoMove(pos, moveSquare(pv[k]));
}

// The clock trips the stop flag after a few time checks; from then on every
// node returns at once.
const std::atomic<std::uint64_t>* stopNodeCounter = nullptr;
std::uint64_t nodesAtStop = 0;
int clockReadings = 0;

// Reads 0 twice, then 1000000, far past the limit of 1 set by the test. The node counter is
// captured on the third reading alone, so later readings cannot move the reference point.
std::int64_t clockThatRunsOut() {
    if (++clockReadings < 3) return 0;
    if (clockReadings == 3) nodesAtStop = *stopNodeCounter;
    return 1000000;
}

TEST_F(AlphaBetaTest, StopEndsTheSearchAtOnce) {
    Position& pos = setUpPosition(15, 15, kMiddleGameX, kMiddleGameO, Color::X);
    const DeepeningResult unstopped = searchToDepth(pos, 10);
    // The full search must span more than four time checks, otherwise it could finish before the
    // clock reaches its third reading and nothing would be stopped.
    ASSERT_GT(unstopped.nodes, 4u * kNodesPerTimeCheck);

    clearSearchState();
    // The limit and the fake clock are installed after the unstopped run, which must not see them.
    // The counter pointer and the reading count have to be ready before the second search starts,
    // as the clock uses both.
    context().limits.moveTime = 1;
    context().time.startTime = 0;
    context().time.clock = clockThatRunsOut;
    stopNodeCounter = &pos.nodeCount;
    clockReadings = 0;
    const DeepeningResult stopped = searchToDepth(pos, 10);
    ASSERT_TRUE(context().stop.load());
    EXPECT_LT(stopped.completedDepth, 10);
    // Both numbers come from the same running counter, so nodes of the first search cancel out and
    // only those visited after the clock ran out remain.
    EXPECT_LT(pos.nodeCount - nodesAtStop, 64u);
}

TEST_F(AlphaBetaTest, RootWithTheStopFlagSetLeavesTheRootMovesAlone) {
    Position& pos = setUpPosition(15, 15, kMiddleGameX, kMiddleGameO, Color::X);
    worker().rootMoves = rootMovesOf(pos);
    worker().lineIndex = 0;
    context().stop.store(true);
    const std::uint64_t before = pos.nodeCount;
    // The window is fully open, so the 0 from the stopped child would beat alpha if it were taken
    // as a real score. The root moves must keep their initial -kValueInfinite instead.
    EXPECT_EQ(alphaBeta<NodeKind::Pv>(worker(), stack.root(), -kValueInfinite, kValueInfinite, 5, false), 0);
    EXPECT_EQ(pos.nodeCount, before + 1);  // one move made, its node returned at once
    for (const RootMove& rm : worker().rootMoves) EXPECT_EQ(rm.score, -kValueInfinite);
}

struct EntryCase {
    const char* name;
    int ply;
    bool stop;
    Value alpha, beta;
    Value expected;  // kValueNone: the position's limit value
};

// Each case must be settled before any move is made. At the ply limit the limit value is returned
// even with the stop flag set. At ply 5 scores lie between 5 - kValueWin and kValueWin - 5: a beta
// of 4 - kValueWin is below that range, and an alpha of kValueWin - 5 is already its top, so both
// windows are empty.
TEST_F(AlphaBetaTest, NodeEntry) {
    const EntryCase cases[] = {
        {"stop set", 3, true, -100, 100, 0},
        {"stop set at the ply limit", kMaxSearchPly, true, -100, 100, kValueNone},
        {"ply limit", kMaxSearchPly, false, -100, 100, kValueNone},
        {"mate distance raises alpha past beta", 5, false, -kValueWin, 5 - kValueWin - 1, 5 - kValueWin},
        {"mate distance lowers beta below alpha", 5, false, kValueWin - 5, kValueInfinite, kValueWin - 5},
    };
    for (const EntryCase& c : cases) {
        Position& pos = setUpPosition(15, 15, kMiddleGameX, kMiddleGameO, Color::X);
        // The expected value at the ply limit: the static evaluation, or 0 when the side to move
        // must defend.
        const Value limitValue = mustDefend(pos) ? 0 : evaluate(pos);
        context().stop.store(c.stop);
        const std::uint64_t before = pos.nodeCount;
        const Value value = alphaBeta<NodeKind::NonPv>(worker(), entryAtPly(c.ply), c.alpha, c.beta, 4, false);
        EXPECT_EQ(value, c.expected == kValueNone ? limitValue : c.expected) << c.name;
        EXPECT_EQ(pos.nodeCount, before) << c.name;
        context().stop.store(false);
    }
}

TEST_F(AlphaBetaTest, FiveSquareOfTheSideToMoveIsAProvenWin) {
    Position& pos = setUpPosition(15, 15, {{3, 3}, {3, 4}, {3, 5}, {3, 6}}, {{3, 2}, {8, 8}, {9, 9}}, Color::X);
    // The window is (-1, 0), yet the exact win is returned, not just beta. O blocks (3,2), so the
    // five square is (3,7).
    EXPECT_EQ(alphaBeta<NodeKind::NonPv>(worker(), entryAtPly(4), -1, 0, 3, false), kValueWin - 4);
    const TTProbe entry = table().probe(positionKey(pos));
    ASSERT_TRUE(entry.found);
    EXPECT_EQ(entry.entry.bound, BoundExact);
    // The table holds the win without the distance from the root: kValueWin - 4 returned at ply 4
    // is stored as kValueWin, so the entry also fits when the position is reached at another ply.
    EXPECT_EQ(entry.entry.value, kValueWin);
    EXPECT_EQ(entry.entry.depth(), 3 + kProvenDepthBonus);
}

// X to move, nothing decisive on the board.
const std::vector<Stone> kQuietX = {{7, 7}, {8, 9}, {5, 8}};
const std::vector<Stone> kQuietO = {{8, 8}, {6, 6}, {9, 7}};

struct StaticCutoffCase {
    const char* name;
    bool improving;
    bool verifying;
    int evalAboveBeta;
    bool cutoff;
};

// At depth 6 the margin is 1080 when improving and 1320 when not, and reaching it exactly is
// enough. An excess of 1200 lies between the two, so it cuts off only in the improving case, and
// verifying turns the cutoff off altogether.
TEST_F(AlphaBetaTest, StaticCutoff) {
    const StaticCutoffCase cases[] = {
        {"improving, margin 180 x 6", true, false, 1200, true},
        {"improving, just at the margin", true, false, 1080, true},
        {"improving, below the margin", true, true, 1079, false},
        {"not improving, margin 220 x 6", false, true, 1200, false},
        {"not improving, above its margin", false, false, 1320, true},
        {"verifying", true, true, 1200, false},
    };
    for (const StaticCutoffCase& c : cases) {
        clearSearchState();
        Position& pos = setUpPosition(15, 15, kQuietX, kQuietO, Color::X);
        const Value eval = evaluate(pos);
        // Improving is steered through the static evaluation two plies earlier: kValueNone counts
        // as improving, while eval + 1 makes the current evaluation look worse than before.
        SearchStackEntry* ss = entryAtPly(4);
        (ss - 2)->staticEval = c.improving ? kValueNone : eval + 1;
        // Beta is derived from the evaluation, so the excess is exact whatever the evaluation
        // returns for this board.
        const Value beta = eval - c.evalAboveBeta;
        const std::uint64_t before = pos.nodeCount;
        const Value value = alphaBeta<NodeKind::NonPv>(worker(), ss, beta - 1, beta, 6, c.verifying);
        if (c.cutoff) {
            // The cutoff returns the evaluation itself rather than beta.
            EXPECT_EQ(value, eval) << c.name;
            EXPECT_EQ(pos.nodeCount, before) << c.name;
        } else {
            EXPECT_GT(pos.nodeCount, before) << c.name;
        }
    }
}

struct TableCutoffCase {
    const char* name;
    bool failHigh;        // the stored value is at least beta
    int parentMoveCount;  // moves the parent had searched when it made this one
    bool killerAndHistory;
    bool previousPunished;
};

// The node is answered from a table entry saved beforehand, and the test then reads which ordering
// statistics that answer changed.
TEST_F(AlphaBetaTest, TableCutoffUpdatesTheOrderingStatistics) {
    const TableCutoffCase cases[] = {
        {"fail low: the previous move is punished", false, 3, false, true},
        {"fail high after the parent's first move", true, 1, true, true},
        {"fail high after a later move", true, 2, true, false},
    };
    const int depth = 3;
    for (const TableCutoffCase& c : cases) {
        clearSearchState();
        Position& pos = setUpPosition(15, 15, kQuietX, kQuietO, Color::X);
        // There is no real parent search, so the previous move, the parent's move count and the
        // pair history row are filled in by hand. The previous move (9,7) is one of O's stones on
        // the board.
        SearchStackEntry* ss = entryAtPly(4);
        const Move ttMove = stoneMove({10, 10}, Color::X);
        const Move previous = stoneMove({9, 7}, Color::O);
        (ss - 1)->currentMove = previous;
        (ss - 1)->moveCount = c.parentMoveCount;
        (ss - 2)->pairRow = worker().pairHistory[1];
        ss->killer = kNoMove;
        // With the window (-1, 0), a lower bound of 50 fails high and an upper bound of -50 fails
        // low. The entry is saved at the searched depth, so it is deep enough to be used.
        const Value beta = 0;
        const TTProbe slot = table().probe(positionKey(pos));
        table().save(slot.slot, positionKey(pos), c.failHigh ? 50 : -50, c.failHigh ? BoundLower : BoundUpper, depth,
                     ttMove, 0);

        EXPECT_EQ(alphaBeta<NodeKind::NonPv>(worker(), ss, beta - 1, beta, depth, false), c.failHigh ? 50 : -50)
            << c.name;
        EXPECT_EQ(ss->killer, c.killerAndHistory ? ttMove : kNoMove) << c.name;
        // At depth 3 the history gain is 32 x 9 = 288, and the pair history penalty below is 32 x
        // 16 = 512. The state was cleared for this case, so these are the complete values and not
        // increments.
        EXPECT_EQ(worker().history[orderingIndex(ttMove)], c.killerAndHistory ? 32 * 9 : 0) << c.name;
        EXPECT_EQ((ss - 2)->pairRow[orderingIndex(previous)], c.previousPunished ? -32 * 16 : 0) << c.name;
    }
}

}  // namespace
}  // namespace morrow
