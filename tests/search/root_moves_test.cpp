// The root of a search: the candidate list, the limits and the filter that
// narrow it, and the reply taken from the transposition table.
#include "search/root_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "engine/transposition_table.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

using test::positionWith;
using test::Stone;

std::vector<Square> squaresOf(const std::vector<RootMove>& moves) {
    std::vector<Square> squares;
    for (const RootMove& m : moves) squares.push_back(moveSquare(m.pv.front()));
    return squares;
}

TEST(RootMoves, EmptyBoardOffersOnlyTheCentre) {
    for (const auto& [w, h] : {std::pair{15, 15}, std::pair{20, 20}, std::pair{6, 9}}) {
        const auto board = positionWith(w, h, Color::X, {}, {}, Color::X);
        Position& pos = *board;
        const std::vector<RootMove> moves = buildRootMoves(pos, SearchLimits{}, nullptr);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_TRUE(sameMove(moves[0].pv.front(), makeMoveWord(makeSquare(w / 2, h / 2), Color::X)));
        EXPECT_EQ(moves[0].pv.size(), 1u);
    }
}

TEST(RootMoves, FiveOnTheBoardLeavesNone) {
    const auto board =
        positionWith(15, 15, Color::X, {{3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}, {{3, 5}, {4, 5}}, Color::O);
    Position& pos = *board;
    EXPECT_TRUE(buildRootMoves(pos, SearchLimits{}, nullptr).empty());
    EXPECT_TRUE(rootCandidates(pos).empty());
}

TEST(RootMoves, ExcludedSquaresAndSearchMoves) {
    const auto board = positionWith(15, 15, Color::X, {{7, 7}}, {{8, 8}}, Color::X);
    Position& pos = *board;
    const std::vector<Move> all = rootCandidates(pos);
    ASSERT_GT(all.size(), 3u);
    std::set<Square> unique;
    for (Move m : all) EXPECT_TRUE(unique.insert(moveSquare(m)).second) << "square listed twice";

    SearchLimits limits;
    limits.excludedSquares = {moveSquare(all[0]), moveSquare(all[2])};
    for (Square sq : squaresOf(buildRootMoves(pos, limits, nullptr))) {
        EXPECT_NE(sq, moveSquare(all[0]));
        EXPECT_NE(sq, moveSquare(all[2]));
    }

    limits = SearchLimits{};
    limits.searchMoves = {all[1] & kPlainMoveMask, all[3] & kPlainMoveMask};
    EXPECT_EQ(squaresOf(buildRootMoves(pos, limits, nullptr)),
              (std::vector<Square>{moveSquare(all[1]), moveSquare(all[3])}));

    limits.excludedSquares = {moveSquare(all[1])};
    EXPECT_EQ(squaresOf(buildRootMoves(pos, limits, nullptr)), std::vector<Square>{moveSquare(all[3])});
}

// The filter sees the undecided positions only, after the limits, and what
// it leaves is the root.
TEST(RootMoves, FilterNarrowsUndecidedPositionsOnly) {
    int calls = 0;
    const RootMoveFilter keepFirst = [&calls](Position&, std::vector<RootMove>& moves) {
        ++calls;
        moves.erase(moves.begin() + 1, moves.end());
    };
    const auto board = positionWith(15, 15, Color::X, {{7, 7}}, {{8, 8}}, Color::X);
    Position& pos = *board;
    SearchLimits limits;
    limits.excludedSquares = {moveSquare(rootCandidates(pos)[0])};
    const std::vector<RootMove> kept = buildRootMoves(pos, limits, keepFirst);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(sameMove(kept[0].pv.front(), rootCandidates(pos)[1]));
    EXPECT_EQ(calls, 1);

    // X makes five next move: the quick result decides, the filter is not asked.
    const auto wonBoard =
        positionWith(15, 15, Color::X, {{3, 3}, {4, 3}, {5, 3}, {6, 3}}, {{3, 5}, {4, 5}, {9, 9}}, Color::X);
    Position& won = *wonBoard;
    EXPECT_FALSE(buildRootMoves(won, SearchLimits{}, keepFirst).empty());
    EXPECT_EQ(calls, 1);
}

TEST(PonderMove, TakesTheTableReplyOnlyWhenItIsACandidate) {
    const auto board = positionWith(15, 15, Color::X, {{7, 7}}, {{8, 8}}, Color::X);
    Position& pos = *board;
    TranspositionTable table;
    const Move move = makeMoveWord(makeSquare(6, 6), Color::X);
    const Move reply = makeMoveWord(makeSquare(9, 9), Color::O);

    RootMove noEntry(move);
    EXPECT_FALSE(extractPonderMove(noEntry, pos, table));
    EXPECT_EQ(noEntry.pv.size(), 1u);

    const std::uint64_t rootKey = positionKey(pos);
    makeMove(pos, move);
    const std::uint64_t key = positionKey(pos);
    undoMove(pos, moveSquare(move));
    for (const auto& [stored, extends] : {std::pair{reply, true}, std::pair{makeMoveWord(makeSquare(7, 7), Color::O), false},
                                          std::pair{Move{0}, false}}) {
        TTProbe probe = table.probe(key);
        table.save(probe.slot, key, 10, BoundExact, 10, stored, 0, SaveRule::Always);
        RootMove rootMove(move);
        EXPECT_EQ(extractPonderMove(rootMove, pos, table), extends) << stored;
        if (extends) {
            EXPECT_TRUE(sameMove(rootMove.pv[1], reply));
        }
        EXPECT_EQ(positionKey(pos), rootKey) << "position restored";
        EXPECT_EQ(pos.stoneCount, 2u);
    }
    RootMove none(kNoMove);
    EXPECT_FALSE(extractPonderMove(none, pos, table));
}

}  // namespace
}  // namespace morrow
