/*
 * Checks functions at the edge of the search: turning a quick result into a score, answering a
 * threat (forcedReply and its PV form) and taking the static value (standPat). Most tests set up a
 * position, call the function directly with a stack entry at a chosen ply, and then probe the
 * transposition table for the bound, value and depth it left. The ply matters because returned
 * wins and losses are counted from the root, while the table holds them relative to the node.
 */
#include "search/threat_search.h"

#include <gtest/gtest.h>

#include "board/evaluation.h"
#include "search/move_ordering.h"
#include "search/move_picker.h"
#include "search/search_rules.h"
#include "support/search_fixture.h"

namespace morrow {
namespace {

using test::Stone;
using test::stoneMove;

// n is positive when the side to move wins and negative when it loses. A win scores 32002 - ply -
// n and a loss ply - n - 32002, so n = 6 at ply 2 gives 31994 and n = -1 at ply 2 gives -31999.
struct QuickScoreCase {
    int n, ply;
    Value score;
};

TEST(QuickResultScore, CountsPliesFromTheRoot) {
    const QuickScoreCase cases[] = {
        {2, 3, 32002 - 3 - 2},                  // the side to move makes five next: a win at ply 4
        {-3, 4, 4 + 3 - 32002}, {2, 1, 31999},  // five with the first root move
        {1, 2, 31999},                          // the game is already won at this node
        {-1, 2, -31999},        {6, 2, 31994},
    };
    for (const QuickScoreCase& c : cases) EXPECT_EQ(scoreFromQuickResult(c.n, c.ply), c.score) << c.n << " " << c.ply;
}

class ThreatSearchTest : public test::SearchNodeTest {
protected:
    TTProbe probe(const Position& pos) { return table().probe(positionKey(pos)); }
};

// X to move, nothing decisive on the board.
const std::vector<Stone> kQuietX = {{7, 7}, {8, 9}, {5, 8}};
const std::vector<Stone> kQuietO = {{8, 8}, {6, 6}, {9, 7}};

TEST_F(ThreatSearchTest, FirstRefutingDefenceReturnsAtOnceWithALowerBound) {
    // O has an open three; X has two defences and nothing of its own.
    Position& pos = setUpPosition(15, 15, {{8, 9}, {10, 11}, {12, 4}}, {{5, 7}, {6, 7}, {7, 7}, {11, 11}}, Color::X);
    SearchStackEntry* ss = entryAtPly(3);
    // A separate picker on the same node shows the order in which forcedReply will try the
    // defences. A second one must exist, or the last check would prove nothing.
    MovePicker defences(worker(), kNoMove, ss);
    const Move first = defences.next(false);
    const Move second = defences.next(false);
    ASSERT_NE(second, kNoMove);

    const Value alpha = -20000;
    const Value value = forcedReply(worker(), ss, alpha, alpha + 1, 0);
    EXPECT_GT(value, alpha);
    const TTProbe entry = probe(pos);
    ASSERT_TRUE(entry.found);
    // Only a lower bound, because the defence left untried might score higher still.
    EXPECT_EQ(entry.entry.bound, BoundLower);
    EXPECT_EQ(entry.entry.move, first);
    EXPECT_EQ(entry.entry.value, value);
    EXPECT_EQ(entry.entry.depth(), 0);
    // The first defence's position was valued, the second one's never reached.
    EXPECT_TRUE(table().probe(positionKey(pos) ^ ZobristTable[orderingIndex(first)]).found);
    EXPECT_FALSE(table().probe(positionKey(pos) ^ ZobristTable[orderingIndex(second)]).found);
}

TEST_F(ThreatSearchTest, NoDefenceLosesAtTheNextPlyWithoutSaving) {
    // Nothing here needs a defence, so the picker offers none and forcedReply reports a loss.
    // Saving that would mark a quiet position as lost.
    Position& pos = setUpPosition(15, 15, kQuietX, kQuietO, Color::X);
    Move pv[kPvCapacity];
    entryAtPly(4)->pv = pv;
    EXPECT_EQ(forcedReply(worker(), entryAtPly(4), -100, -99, 0), 4 - kValueWin);
    EXPECT_EQ(forcedReplyPv(worker(), entryAtPly(4), -100, 100, 0), 4 - kValueWin);
    EXPECT_EQ(pv[0], kNoMove);
    EXPECT_FALSE(probe(pos).found);
}

struct StandPatCase {
    const char* name;
    bool storedBefore;  // an evaluation-only entry is in the table
    int betaOffset;     // beta = evaluation + betaOffset
    std::uint8_t bound;
    int depth;
};

TEST_F(ThreatSearchTest, StandPatSavesAsTheStaticValueFallsAgainstBeta) {
    const StandPatCase cases[] = {
        {"known position at or above beta: nothing saved", true, -10, BoundNone, kEvaluationDepth},
        {"known position below beta: upper bound", true, 10, BoundUpper, 0},
        {"new position at or above beta: shallow lower bound", false, 0, BoundLower, kEvaluationDepth},
        {"new position below beta: upper bound", false, 10, BoundUpper, 0},
    };
    for (const StandPatCase& c : cases) {
        // The cases share one position and so one key; an entry left by the case before would make
        // a new position look known.
        clearSearchState();
        Position& pos = setUpPosition(15, 15, kQuietX, kQuietO, Color::X);
        const Value eval = evaluate(pos);
        if (c.storedBefore) {
            const TTProbe slot = probe(pos);
            table().save(slot.slot, positionKey(pos), kValueNone, BoundNone, kEvaluationDepth, 0, eval);
        }
        EXPECT_EQ(standPat(worker(), entryAtPly(3), eval + c.betaOffset, 0), eval) << c.name;
        const TTProbe entry = probe(pos);
        ASSERT_TRUE(entry.found) << c.name;
        // Where nothing is saved, the entry stored beforehand shows through with its own bound and
        // depth.
        EXPECT_EQ(entry.entry.bound, c.bound) << c.name;
        EXPECT_EQ(entry.entry.depth(), c.depth) << c.name;
        EXPECT_EQ(entry.entry.staticEval, eval) << c.name;
    }
}

TEST_F(ThreatSearchTest, StandPatSavesAProvenResult) {
    // X to move has a five square: a win at the next ply.
    Position& pos = setUpPosition(15, 15, {{3, 3}, {3, 4}, {3, 5}, {3, 6}}, {{3, 2}, {8, 8}, {9, 9}}, Color::X);
    EXPECT_EQ(standPat(worker(), entryAtPly(3), 0, 0), kValueWin - 3);
    const TTProbe entry = probe(pos);
    ASSERT_TRUE(entry.found);
    // A proven win does not depend on the window, so it is exact although it lies far above beta.
    EXPECT_EQ(entry.entry.bound, BoundExact);
    EXPECT_EQ(entry.entry.value, kValueWin);  // stored relative to the node
    EXPECT_EQ(entry.entry.depth(), 0 + kProvenDepthBonus);
}

TEST_F(ThreatSearchTest, StandPatAtThePlyLimitEvaluatesTheCompletedMove) {
    Position& pos = setUpPosition(15, 15, kQuietX, kQuietO, Color::X);
    const Move m = stoneMove({10, 10}, Color::X);
    makeMove(pos, m);
    const Value expected = evaluate(pos);
    undoMove(pos, moveSquare(m));

    // The key-only move leaves its stone pending. standPat must place it before evaluating, and
    // the ordinary undoMove then takes it off again.
    makeMoveKeyOnly(pos, m);
    EXPECT_EQ(standPat(worker(), entryAtPly(kMaxSearchPly), -kValueInfinite, 0), expected);
    EXPECT_EQ(currentState(pos).pendingMove, kNoMove);
    EXPECT_EQ(cellAt(pos, moveSquare(m)), kColorBitsX);
    undoMove(pos, moveSquare(m));
    EXPECT_EQ(cellAt(pos, moveSquare(m)), 0u);
}

TEST_F(ThreatSearchTest, FullBoardIsADrawBelowThePlyLimit) {
    // A 5 x 5 board filled without a five for either side.
    std::vector<Stone> x, o;
    // The sum steps by 1 along a row and by 2 along a column, so row 0 reads x x o o x and column
    // 0 x o x o x; both long diagonals are broken too.
    for (int bx = 0; bx < 5; ++bx)
        for (int by = 0; by < 5; ++by) ((bx + 2 * by) % 4 < 2 ? x : o).push_back({bx, by});
    Position& pos = setUpPosition(5, 5, x, o, Color::X);
    // With a static value of 0 the draw score could not be told from the evaluation.
    ASSERT_NE(evaluate(pos), 0);
    EXPECT_EQ(standPat(worker(), entryAtPly(3), 0, 0), 0);
    // At the ply limit the evaluation is returned even though the board is full.
    EXPECT_EQ(standPat(worker(), entryAtPly(kMaxSearchPly), 0, 0), evaluate(pos));
    EXPECT_EQ(forcedReply(worker(), entryAtPly(3), -1, 0, 0), 0);
}

}  // namespace
}  // namespace morrow
