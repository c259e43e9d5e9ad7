// The root of a search: the candidate list, the limits and the filter that
// narrow it, and the reply taken from the transposition table.
#include "search/root_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "board/threat_generators.h"
#include "engine/transposition_table.h"
#include "support/board_positions.h"
#include "support/policy_network_file.h"

namespace morrow {
namespace {

using test::positionWith;
using test::Stone;

// Reads the first move of each line, so a root move must come with a non-empty pv that starts with
// the move itself.
std::vector<Square> squaresOf(const std::vector<RootMove>& moves) {
    std::vector<Square> squares;
    for (const RootMove& m : moves) squares.push_back(moveSquare(m.pv.front()));
    return squares;
}

TEST(RootMoves, EmptyBoardOffersOnlyTheCentre) {
    // The odd sizes check the rounding: 6 x 9 has its centre at 3,4.
    for (const auto& [w, h] : {std::pair{15, 15}, std::pair{20, 20}, std::pair{6, 9}}) {
        const auto board = positionWith(w, h, Color::X, {}, {}, Color::X);
        Position& pos = *board;
        const std::vector<RootMove> moves = buildRootMoves(pos, SearchLimits{}, nullptr);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_TRUE(sameMove(moves[0].pv.front(), makeMoveWord(makeSquare(w / 2, h / 2), Color::X)));
        // Before a search the line holds the root move alone.
        EXPECT_EQ(moves[0].pv.size(), 1u);
    }
}

// X's five from 3,3 to 7,3 has ended the game, so both the candidate list and the full builder
// come back empty, and callers must be ready for that.
TEST(RootMoves, FiveOnTheBoardLeavesNone) {
    const auto board =
        positionWith(15, 15, Color::X, {{3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}, {{3, 5}, {4, 5}}, Color::O);
    Position& pos = *board;
    EXPECT_TRUE(buildRootMoves(pos, SearchLimits{}, nullptr).empty());
    EXPECT_TRUE(rootCandidates(pos).empty());
}

// With a policy the attacks come first as before and the quiet moves follow
// best policy first, so that the first iteration searches the best of them
// first; the squares are those without a policy.
TEST(RootMoves, QuietCandidatesComeBestPolicyFirst) {
    const auto weights = test::builtInWeightsWithPolicyHead(0.5f, -0.25f);
    ASSERT_NE(weights, nullptr);
    const auto board = positionWith(15, 15, Color::X, {{7, 7}, {8, 7}, {6, 9}}, {{8, 8}, {9, 9}}, Color::X);
    Position& pos = *board;
    // Taken before the policy is switched on, because the same position object serves both lists.
    const std::vector<Move> plain = rootCandidates(pos);
    useNetwork(pos, {.weights = weights.get(), .policy = true});
    const std::vector<Move> byPolicy = rootCandidates(pos);
    // Must hold before is_permutation, which in this form reads as many elements from the second
    // list as the first one has.
    ASSERT_EQ(byPolicy.size(), plain.size());
    EXPECT_TRUE(std::is_permutation(byPolicy.begin(), byPolicy.end(), plain.begin()));

    std::vector<ScoredMove> attacks(kMaxForcingMoves);
    // A set, since the generator may list a square more than once while the candidates hold it
    // once.
    std::set<Square> attackSquares;
    for (const ScoredMove *it = attacks.data(), *end = genAttacks(pos, attacks.data()); it != end; ++it)
        attackSquares.insert(moveSquare(it->move));
    ASSERT_FALSE(attackSquares.empty());
    ASSERT_LT(attackSquares.size() + 10, byPolicy.size());
    for (std::size_t k = 0; k < attackSquares.size(); ++k) {
        // The attacks keep their exact order, not just their squares: the policy must not touch
        // this part of the list.
        EXPECT_EQ(byPolicy[k], plain[k]) << k;
        EXPECT_TRUE(attackSquares.contains(moveSquare(byPolicy[k]))) << k;
    }
    std::vector<ScoredMove> quiet;
    for (std::size_t k = attackSquares.size(); k < byPolicy.size(); ++k) quiet.push_back({byPolicy[k], 0});
    // Scores the quiet moves afresh in their listed order, overwriting the zeros. The loop below
    // then needs scores that do not rise; ties may stand in either order.
    scorePolicy(pos, quiet.data(), static_cast<int>(quiet.size()));
    for (std::size_t k = 1; k < quiet.size(); ++k) EXPECT_GE(quiet[k - 1].score, quiet[k].score) << k;
}

TEST(RootMoves, ExcludedSquaresAndSearchMoves) {
    const auto board = positionWith(15, 15, Color::X, {{7, 7}}, {{8, 8}}, Color::X);
    Position& pos = *board;
    const std::vector<Move> all = rootCandidates(pos);
    ASSERT_GT(all.size(), 3u);
    std::set<Square> unique;
    // insert() reports false in second when the square is already in the set.
    for (Move m : all) EXPECT_TRUE(unique.insert(moveSquare(m)).second) << "square listed twice";

    SearchLimits limits;
    limits.excludedSquares = {moveSquare(all[0]), moveSquare(all[2])};
    for (Square sq : squaresOf(buildRootMoves(pos, limits, nullptr))) {
        EXPECT_NE(sq, moveSquare(all[0]));
        EXPECT_NE(sq, moveSquare(all[2]));
    }

    // Starts from fresh limits, so the exclusions above do not carry over into the searchMoves
    // test.
    limits = SearchLimits{};
    // The mask strips the extra bits a candidate may carry, so this also tests that a plain move
    // is matched to its candidate.
    limits.searchMoves = {all[1] & kPlainMoveMask, all[3] & kPlainMoveMask};
    EXPECT_EQ(squaresOf(buildRootMoves(pos, limits, nullptr)),
              (std::vector<Square>{moveSquare(all[1]), moveSquare(all[3])}));

    // Both limits now apply together: a square that is listed in searchMoves and excluded as well
    // is left out.
    limits.excludedSquares = {moveSquare(all[1])};
    EXPECT_EQ(squaresOf(buildRootMoves(pos, limits, nullptr)), std::vector<Square>{moveSquare(all[3])});
}

// The filter sees the undecided positions only, after the limits, and what
// it leaves is the root.
TEST(RootMoves, FilterNarrowsUndecidedPositionsOnly) {
    int calls = 0;
    // Erasing from the second element on needs a list with at least one move. The counter shows
    // whether the filter was called.
    const RootMoveFilter keepFirst = [&calls](Position&, std::vector<RootMove>& moves) {
        ++calls;
        moves.erase(moves.begin() + 1, moves.end());
    };
    const auto board = positionWith(15, 15, Color::X, {{7, 7}}, {{8, 8}}, Color::X);
    Position& pos = *board;
    SearchLimits limits;
    // With the first candidate excluded, the filter should keep the second; getting the first
    // would mean it ran before the limits.
    limits.excludedSquares = {moveSquare(rootCandidates(pos)[0])};
    const std::vector<RootMove> kept = buildRootMoves(pos, limits, keepFirst);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(sameMove(kept[0].pv.front(), rootCandidates(pos)[1]));
    EXPECT_EQ(calls, 1);

    // X makes five next move: the quick result decides, the filter is not asked.
    const auto wonBoard =
        positionWith(15, 15, Color::X, {{3, 3}, {4, 3}, {5, 3}, {6, 3}}, {{3, 5}, {4, 5}, {9, 9}}, Color::X);
    Position& won = *wonBoard;
    // X's four on row 3 can be completed, so root moves remain, yet the count stays at 1.
    EXPECT_FALSE(buildRootMoves(won, SearchLimits{}, keepFirst).empty());
    EXPECT_EQ(calls, 1);
}

TEST(PonderMove, TakesTheTableReplyOnlyWhenItIsACandidate) {
    const auto board = positionWith(15, 15, Color::X, {{7, 7}}, {{8, 8}}, Color::X);
    Position& pos = *board;
    TranspositionTable table;
    const Move move = makeMoveWord(makeSquare(6, 6), Color::X);
    const Move reply = makeMoveWord(makeSquare(9, 9), Color::O);

    // With an empty table there is no reply to take, and the line must stay as it was.
    RootMove noEntry(move);
    EXPECT_FALSE(extractPonderMove(noEntry, pos, table));
    EXPECT_EQ(noEntry.pv.size(), 1u);

    // The reply is stored under the key of the position after the root move, so the move is made
    // to read that key and undone again. The root key is kept for the restore check.
    const std::uint64_t rootKey = positionKey(pos);
    makeMove(pos, move);
    const std::uint64_t key = positionKey(pos);
    undoMove(pos, moveSquare(move));
    // The reply at 9,9 is a candidate; 7,7 is occupied by X's stone, and the zero move is no reply
    // at all.
    for (const auto& [stored, extends] : {std::pair{reply, true}, std::pair{makeMoveWord(makeSquare(7, 7), Color::O), false},
                                          std::pair{Move{0}, false}}) {
        TTProbe probe = table.probe(key);
        // The three cases share one key, so the save must replace the entry of the case before;
        // otherwise the first reply would be found again.
        table.save(probe.slot, key, 10, BoundExact, 10, stored, 0, SaveRule::Always);
        RootMove rootMove(move);
        EXPECT_EQ(extractPonderMove(rootMove, pos, table), extends) << stored;
        if (extends) {
            EXPECT_TRUE(sameMove(rootMove.pv[1], reply));
        }
        // Key and stone count together show that looking up the reply left the root position
        // unchanged.
        EXPECT_EQ(positionKey(pos), rootKey) << "position restored";
        EXPECT_EQ(pos.stoneCount, 2u);
    }
    // Without a root move there is no position after it to look up.
    RootMove none(kNoMove);
    EXPECT_FALSE(extractPonderMove(none, pos, table));
}

}  // namespace
}  // namespace morrow
