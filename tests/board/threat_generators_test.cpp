// The threat move generators on small hand-built positions, for both sides to
// move: which stage answers, which items it emits, with which bits and in
// which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/cell_class.h"
#include "board/pattern_table.h"
#include "board/threat_generators.h"
#include "support/stone_lists.h"

namespace morrow {
namespace {

using namespace test;

ScoredMove* forcing(const Position& pos, ScoredMove* out) { return genForcing(pos, out); }
ScoredMove* attacks(const Position& pos, ScoredMove* out) { return genAttacks(pos, out); }
ScoredMove* quiet(const Position& pos, ScoredMove* out) { return genQuiet(pos, out); }

// The entries of a list as the generators hand them out: with their classes.
std::vector<Move> withClasses(const Position& pos, const ThreatList& list) {
    std::vector<Move> entries;
    const int side = moveColorBits(list.entries[0]) == kColorBitsX ? sideIndex(Color::X) : sideIndex(Color::O);
    for (std::uint64_t i = 0; i < list.count; ++i) entries.push_back(entryWithClass(pos, list.entries[i], side));
    return entries;
}

// Every test runs once with X and once with O to move, the stones swapped.
class Generators : public ::testing::TestWithParam<Color> {
protected:
    Color me() const { return GetParam(); }
    Color them() const { return oppositeColor(GetParam()); }
    std::unique_ptr<Position> board(const std::vector<Stone>& mine, const std::vector<Stone>& theirs,
                                    Rule rule = Rule::ExactFive) const {
        return positionWith(15, 15, me(), mine, theirs, me(), rule);
    }
    // An entry of either list as it reaches the mover: in the mover's colour.
    Move item(Stone p, int dir, const std::vector<Stone>& keys, int group, int cls) const {
        return entryWord(p, me(), dir, keys, group, cls);
    }
};

INSTANTIATE_TEST_SUITE_P(BothSides, Generators, ::testing::Values(Color::X, Color::O),
                         [](const auto& paramInfo) { return paramInfo.param == Color::X ? "XToMove" : "OToMove"; });

TEST_P(Generators, OwnFiveComesBeforeBlockingTheirs) {
    // Both sides have a closed four; only the mover's five square is emitted.
    auto pos = board({{3, 7}, {4, 7}, {5, 7}, {6, 7}, {2, 9}}, {{3, 9}, {4, 9}, {5, 9}, {6, 9}, {2, 7}});
    EXPECT_EQ(generate(*pos, forcing), std::vector<Move>{item({7, 7}, Horizontal, {}, GroupFive, ClassFive) | kUrgentBit});
}

TEST_P(Generators, BlocksTheirFive) {
    // Their closed four: its five square, recoloured and urgent.
    auto pos = board({{2, 9}}, {{3, 9}, {4, 9}, {5, 9}, {6, 9}});
    EXPECT_EQ(generate(*pos, forcing),
              std::vector<Move>{item({7, 9}, Horizontal, {}, GroupFive, ClassFive) | kUrgentBit});
}

TEST_P(Generators, UnderCaroBlocksTheirFiveAlsoOnItsFreeEnd) {
    // Their closed four: a stone on (8, 9) would leave the five blocked at
    // both ends, so it stops the four as well as its square does.
    auto pos = board({{2, 9}}, {{3, 9}, {4, 9}, {5, 9}, {6, 9}}, Rule::Caro);
    const Move five = item({7, 9}, Horizontal, {{8, 9}}, GroupFive, ClassFive);
    EXPECT_EQ(generate(*pos, forcing), (std::vector<Move>{five | kUrgentBit, movedTo(five, {8, 9})}));
}

TEST_P(Generators, UnderCaroTheirWinningFoursComeWithTheirKeys) {
    // Their open three: a stone two cells off either end spoils one of the
    // open fours too (it would leave one five square that a stone stops
    // together with the other), so every key square is offered.
    auto pos = board({{12, 2}}, {{5, 7}, {6, 7}, {7, 7}}, Rule::Caro);
    const std::vector<Move> moves = generate(*pos, forcing);
    for (int x : {2, 3, 4, 8, 9, 10})
        EXPECT_TRUE(std::any_of(moves.begin(), moves.end(), [&](Move m) { return moveSquare(m) == at({x, 7}); })) << x;
}

TEST_P(Generators, SingleWinningFourComesWithItsCompletionSquares) {
    // x x . x: only (7, 7) makes the open four, whose ends are (4, 7) and (9, 7).
    auto pos = board({{5, 7}, {6, 7}, {8, 7}}, {{12, 2}});
    const Move four = item({7, 7}, Horizontal, {{4, 7}, {9, 7}}, GroupFour, ClassWinningFour);
    EXPECT_EQ(generate(*pos, forcing), (std::vector<Move>{four, movedTo(four, {4, 7}), movedTo(four, {9, 7})}));
}

TEST_P(Generators, SeveralWinningFoursComeWithoutKeys) {
    // An open three: two open-four squares, each emitted once, no key squares.
    auto pos = board({{5, 7}, {6, 7}, {7, 7}}, {{12, 2}});
    EXPECT_EQ(sorted(generate(*pos, forcing)),
              sorted({item({4, 7}, Horizontal, {{3, 7}, {8, 7}}, GroupFour, ClassWinningFour),
                      item({8, 7}, Horizontal, {{4, 7}, {9, 7}}, GroupFour, ClassWinningFour)}));
}

TEST_P(Generators, BlocksTheirWinningFourThenOffersOwnFours) {
    // Their x x . x: the four square and both completion squares in the
    // mover's colour, then the mover's own closed-three fours as bare squares.
    auto pos = board({{5, 3}, {6, 3}, {7, 3}}, {{5, 7}, {6, 7}, {8, 7}, {4, 3}});
    const std::vector<Move> moves = generate(*pos, forcing);
    const Move block = item({7, 7}, Horizontal, {{4, 7}, {9, 7}}, GroupFour, ClassWinningFour);
    ASSERT_EQ(moves.size(), 5u);
    EXPECT_EQ(std::vector<Move>(moves.begin(), moves.begin() + 3),
              (std::vector<Move>{block, movedTo(block, {4, 7}), movedTo(block, {9, 7})}));
    EXPECT_EQ(sorted({moves[3], moves[4]}), sorted({bare({8, 3}, me()), bare({9, 3}, me())}));
}

TEST_P(Generators, OwnFourThreeWithItsKeys) {
    // Closed three along row 7 and an open two down column 8 meet at (8, 7).
    auto pos = board({{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}}, {{4, 7}});
    const Move four = item({8, 7}, Horizontal, {{9, 7}}, GroupFour, ClassFourThree);
    const Move three = item({8, 7}, Vertical, {{8, 6}, {8, 10}}, GroupThree, ClassFourThree);
    EXPECT_TRUE(isChunksInSomeOrder(generate(*pos, forcing),
                                    {{four, movedTo(four, {9, 7})},
                                     {three, movedTo(three, {8, 6}), movedTo(three, {8, 10})}}));
}

// The answers to a four-three in the mover's colour: the four with its
// completion square, the three with its two key squares.
std::vector<std::vector<Move>> fourThreeAnswers(const Generators& t, Stone at, int fourDir, Stone completion, int threeDir,
                                                Stone key1, Stone key2) {
    const Move four = entryWord(at, t.GetParam(), fourDir, {completion}, GroupFour, ClassFourThree);
    const Move three = entryWord(at, t.GetParam(), threeDir, {key1, key2}, GroupThree, ClassFourThree);
    return {{four, movedTo(four, completion)}, {three, movedTo(three, key1), movedTo(three, key2)}};
}

TEST_P(Generators, AnswersFourThreeWithThreesAlongTheCompletionLines) {
    // Their four-three at (8, 7): a closed three along row 7 (blocked by our
    // (4, 7)) whose four completes at (9, 7), and an open two down column 8.
    // Our open two on column 9 gives threes at (9, 8), (9, 11) (open) and
    // (9, 6) (closed), reached by walking down and up column 9 from (9, 7)
    // and passing over our own stones.
    auto pos = board({{4, 7}, {9, 9}, {9, 10}}, {{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}});
    const std::vector<Move> moves = generate(*pos, forcing);
    ASSERT_EQ(moves.size(), 8u);
    EXPECT_TRUE(isChunksInSomeOrder(std::vector<Move>(moves.begin(), moves.begin() + 5),
                                    fourThreeAnswers(*this, {8, 7}, Horizontal, {9, 7}, Vertical, {8, 6}, {8, 10})));
    const Move walkBits = static_cast<Move>(Vertical) << 12;
    EXPECT_EQ(std::vector<Move>(moves.begin() + 5, moves.end()),
              (std::vector<Move>{bare({9, 8}, me()) | walkBits, bare({9, 11}, me()) | walkBits,
                                 bare({9, 6}, me()) | walkBits}));
}

TEST_P(Generators, CounterFourOnADoublyExpandedSquareOpensEveryNeighbour) {
    // The same four-three; our closed three on column 10 makes fours at
    // (10, 6) and (10, 7). (10, 7)
    // is the key of the completion square (9, 7) taken again: the answers are
    // then followed by our whole list and every empty neighbourhood square.
    auto pos = board({{4, 7}, {10, 3}, {10, 4}, {10, 5}}, {{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}, {10, 2}});
    const std::vector<Move> moves = generate(*pos, forcing);
    const std::vector<Square> near = neighbourhoodOf(*pos);
    ASSERT_EQ(moves.size(), 5u + 2u + near.size());
    EXPECT_TRUE(isChunksInSomeOrder(std::vector<Move>(moves.begin(), moves.begin() + 5),
                                    fourThreeAnswers(*this, {8, 7}, Horizontal, {9, 7}, Vertical, {8, 6}, {8, 10})));
    EXPECT_EQ(sorted({moves[5], moves[6]}), sorted({bare({10, 6}, me()), bare({10, 7}, me())}));
    for (std::size_t i = 0; i < near.size(); ++i)
        EXPECT_EQ(moves[7 + i], static_cast<Move>(near[i]) | colourBits(me())) << "neighbour " << i;
}

TEST_P(Generators, CounterFoursElsewhereAreOfferedBeforeTheWalks) {
    // The same closed three one column further: its fours touch no completion
    // square, so they come as bare squares and no walk finds a three.
    auto pos = board({{4, 7}, {11, 3}, {11, 4}, {11, 5}}, {{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}, {11, 2}});
    const std::vector<Move> moves = generate(*pos, forcing);
    ASSERT_EQ(moves.size(), 7u);
    EXPECT_TRUE(isChunksInSomeOrder(std::vector<Move>(moves.begin(), moves.begin() + 5),
                                    fourThreeAnswers(*this, {8, 7}, Horizontal, {9, 7}, Vertical, {8, 6}, {8, 10})));
    EXPECT_EQ(sorted({moves[5], moves[6]}), sorted({bare({11, 6}, me()), bare({11, 7}, me())}));
}

TEST_P(Generators, FourThreeAtTheEdgesExpandsOffTheGrid) {
    struct Case {
        int size;
        std::vector<Stone> mine, theirs;
        Stone at;
        int fourDir;
        Stone completion;
        Stone key1, key2;
    };
    // Left edge: the completion square (0, 7) taken again lies at -25. Bottom
    // right corner of 20 x 20: (19, 19) taken again lies at 759.
    const Case cases[] = {
        {15, {{5, 7}}, {{2, 7}, {3, 7}, {4, 7}, {1, 8}, {1, 9}}, {1, 7}, Horizontal, {0, 7}, {1, 6}, {1, 10}},
        {20, {{14, 14}}, {{16, 16}, {17, 17}, {18, 18}, {15, 16}, {15, 17}}, {15, 15}, Diagonal, {19, 19}, {15, 14}, {15, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "board " << c.size);
        for (const bool withOwnFour : {false, true}) {
            // An own closed four far away turns on the counter-four test.
            std::vector<Stone> mine = c.mine;
            std::vector<Stone> theirs = c.theirs;
            if (withOwnFour) {
                mine.insert(mine.end(), {{6, 1}, {6, 2}, {6, 3}});
                theirs.push_back({6, 0});
            }
            auto pos = positionWith(c.size, c.size, me(), {}, {}, me());
            for (Stone p : mine) makeMove(*pos, bare(p, me()));
            for (Stone p : theirs) makeMove(*pos, bare(p, them()));
            setSideToMove(*pos, me());
            const std::vector<Move> moves = generate(*pos, forcing);
            const std::size_t ownFours = withOwnFour ? 2 : 0;
            ASSERT_EQ(moves.size(), 5u + ownFours);
            EXPECT_TRUE(isChunksInSomeOrder(std::vector<Move>(moves.begin(), moves.begin() + 5),
                                            fourThreeAnswers(*this, c.at, c.fourDir, c.completion, Vertical, c.key1, c.key2)));
            if (withOwnFour) {
                EXPECT_EQ(sorted({moves[5], moves[6]}), sorted({bare({6, 4}, me()), bare({6, 5}, me())}));
            }
        }
    }
}

TEST_P(Generators, AnswersDoubleThree) {
    // Their open twos on row 7 and column 8 cross at (8, 7). Our open two on
    // row 12 is offered as our list, then the nearby squares where we have a
    // three (open or closed) in some line.
    auto pos = board({{10, 12}, {11, 12}}, {{6, 7}, {7, 7}, {8, 8}, {8, 9}});
    const std::vector<Move> moves = generate(*pos, forcing);
    ASSERT_EQ(moves.size(), 6u + 4u + 6u);
    const Move row = item({8, 7}, Horizontal, {{5, 7}, {9, 7}}, GroupThree, ClassDoubleThree);
    const Move column = item({8, 7}, Vertical, {{8, 6}, {8, 10}}, GroupThree, ClassDoubleThree);
    EXPECT_TRUE(isChunksInSomeOrder(std::vector<Move>(moves.begin(), moves.begin() + 6),
                                    {{row, movedTo(row, {5, 7}), movedTo(row, {9, 7})},
                                     {column, movedTo(column, {8, 6}), movedTo(column, {8, 10})}}));
    EXPECT_EQ(sorted(std::vector<Move>(moves.begin() + 6, moves.begin() + 10)),
              sorted({bare({8, 12}, me()), bare({9, 12}, me()), bare({12, 12}, me()), bare({13, 12}, me())}));
    std::vector<Move> threes;
    for (Stone p : {Stone{7, 12}, Stone{8, 12}, Stone{9, 12}, Stone{12, 12}, Stone{13, 12}, Stone{14, 12}})
        threes.push_back(bare(p, me()));
    EXPECT_EQ(std::vector<Move>(moves.begin() + 10, moves.end()), threes);
}

TEST_P(Generators, KeySquareOfTwoThreatsIsEmittedTwice) {
    // Two double-three squares, (5, 7) and (9, 7), whose threes along row 7
    // both name (8, 7) as a key square.
    auto pos = board({}, {{6, 7}, {7, 7}, {5, 8}, {5, 9}, {9, 8}, {9, 9}});
    const Move row5 = item({5, 7}, Horizontal, {{4, 7}, {8, 7}}, GroupThree, ClassDoubleThree);
    const Move column5 = item({5, 7}, Vertical, {{5, 6}, {5, 10}}, GroupThree, ClassDoubleThree);
    const Move row9 = item({9, 7}, Horizontal, {{5, 7}, {8, 7}, {10, 7}}, GroupThree, ClassDoubleThree);
    const Move column9 = item({9, 7}, Vertical, {{9, 6}, {9, 10}}, GroupThree, ClassDoubleThree);
    const std::vector<Move> moves = generate(*pos, forcing);
    EXPECT_TRUE(isChunksInSomeOrder(moves, {{row5, movedTo(row5, {4, 7}), movedTo(row5, {8, 7})},
                                            {column5, movedTo(column5, {5, 6}), movedTo(column5, {5, 10})},
                                            {row9, movedTo(row9, {5, 7}), movedTo(row9, {8, 7}), movedTo(row9, {10, 7})},
                                            {column9, movedTo(column9, {9, 6}), movedTo(column9, {9, 10})}}));
    EXPECT_EQ(std::count_if(moves.begin(), moves.end(), [](Move m) { return moveSquare(m) == makeSquare(8, 7); }), 2);
}

TEST_P(Generators, NothingToForceBelowADoubleThree) {
    // Open twos on both sides and our closed three: fours, threes, but no
    // class of 6 or more.
    auto pos = board({{7, 7}, {8, 7}, {3, 11}, {4, 11}, {5, 11}}, {{7, 8}, {8, 8}, {2, 11}});
    EXPECT_TRUE(generate(*pos, forcing).empty());
}

TEST_P(Generators, AttacksPreferFivesThenWinningFours) {
    // A closed four (five at (7, 7)) beside an open three.
    auto five = board({{3, 7}, {4, 7}, {5, 7}, {6, 7}, {5, 11}, {6, 11}, {7, 11}}, {{2, 7}});
    EXPECT_EQ(generate(*five, attacks), std::vector<Move>{item({7, 7}, Horizontal, {}, GroupFive, ClassFive)});

    // An open three on row 7 and an open two on column 8: the open-four square
    // (8, 7) also carries the column's three, which comes along with class 8.
    auto four = board({{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}}, {{12, 2}});
    EXPECT_EQ(sorted(generate(*four, attacks)),
              sorted({item({4, 7}, Horizontal, {{3, 7}, {8, 7}}, GroupFour, ClassWinningFour),
                      item({8, 7}, Horizontal, {{4, 7}, {9, 7}}, GroupFour, ClassWinningFour),
                      item({8, 7}, Vertical, {{8, 6}, {8, 10}}, GroupThree, ClassWinningFour)}));
}

TEST_P(Generators, AttacksKeepOnlyUnrefutedFourThrees) {
    // Our four-three at (8, 7) completes at (9, 7).
    const std::vector<Move> fourThree = sorted({item({8, 7}, Horizontal, {{9, 7}}, GroupFour, ClassFourThree),
                                                item({8, 7}, Vertical, {{8, 6}, {8, 10}}, GroupThree, ClassFourThree)});
    auto free = board({{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}}, {{4, 7}});
    EXPECT_EQ(sorted(generate(*free, attacks)), fourThree);

    // Their closed three on column 9 has a four on (9, 7): the four-three is
    // refuted and the whole list is offered, in list order.
    auto refuted = board({{5, 7}, {6, 7}, {7, 7}, {8, 8}, {8, 9}, {9, 11}}, {{4, 7}, {9, 8}, {9, 9}, {9, 10}});
    const ThreatList& list = currentState(*refuted).threats[sideIndex(me())];
    EXPECT_EQ(generate(*refuted, attacks), withClasses(*refuted, list));
    EXPECT_GT(list.count, 2u);
}

TEST_P(Generators, AttacksOfferTheWholeListOtherwise) {
    auto pos = board({{5, 7}, {6, 7}}, {{9, 9}});
    const ThreatList& list = currentState(*pos).threats[sideIndex(me())];
    EXPECT_EQ(generate(*pos, attacks), withClasses(*pos, list));
    EXPECT_EQ(list.count, 4u);  // two open-three and two split-three squares
    EXPECT_TRUE(generate(*board({}, {{9, 9}}), attacks).empty());
}

TEST_P(Generators, QuietMovesOnAnEmptyBoardAreTheCentre) {
    struct Case {
        int width, height;
        Stone centre;
    };
    for (const Case& c : {Case{15, 15, {7, 7}}, Case{20, 20, {10, 10}}, Case{15, 10, {7, 5}}, Case{5, 5, {2, 2}}}) {
        auto pos = positionWith(c.width, c.height, me(), {}, {}, me());
        EXPECT_EQ(generate(*pos, quiet), std::vector<Move>{bare(c.centre, me())}) << c.width << "x" << c.height;
    }
}

TEST_P(Generators, QuietMovesAreNearbySquaresWithoutRealThreats) {
    // One stone: its 32 neighbourhood squares in x-major order.
    auto single = board({{7, 7}}, {});
    std::vector<Move> expected;
    for (Square sq : neighbourhoodOf(*single)) expected.push_back(static_cast<Move>(sq) | colourBits(me()));
    ASSERT_EQ(expected.size(), 32u);
    EXPECT_EQ(generate(*single, quiet), expected);

    // An open three: its four and open-four squares (classes 4 and 8) are left out.
    auto three = board({{5, 7}, {6, 7}, {7, 7}}, {{7, 10}});
    expected.clear();
    for (Square sq : neighbourhoodOf(*three))
        if (sq != makeSquare(3, 7) && sq != makeSquare(4, 7) && sq != makeSquare(8, 7) && sq != makeSquare(9, 7))
            expected.push_back(static_cast<Move>(sq) | colourBits(me()));
    EXPECT_EQ(generate(*three, quiet), expected);
}

TEST(KeySquareExpansion, MovesTheItemOntoEachKeyCellInWindowOrder) {
    struct Case {
        Stone at;
        int dir;
        std::vector<Stone> keys;  // in window order
    };
    const Case cases[] = {
        {{7, 7}, Horizontal, {{4, 7}, {9, 7}}},
        {{7, 7}, Vertical, {{7, 2}, {7, 6}, {7, 12}}},
        {{7, 7}, AntiDiagonal, {{5, 9}, {12, 2}}},
        {{7, 7}, Diagonal, {{3, 3}, {8, 8}, {11, 11}}},
        {{7, 7}, Horizontal, {}},
    };
    for (const Case& c : cases) {
        const Move word = entryWord(c.at, Color::O, c.dir, c.keys, GroupThree, ClassDoubleThree) | kUrgentBit;
        std::vector<Move> expected;
        for (Stone k : c.keys) expected.push_back(movedTo(word, k));
        ScoredMove out[kMaxKeySquares];
        EXPECT_EQ(movesOf(out, expandKeySquares(word, out)), expected) << "direction " << c.dir;
    }
}

}  // namespace
}  // namespace morrow
