/*
 * Drains move pickers over small hand-built positions and compares the moves, and often their
 * order, with squares generated separately from the same position. A test sets the position first,
 * then the hints the picker draws on (killer in the stack entry, previous move one entry back,
 * reply in the worker's table), and then builds the picker, because the constructor already
 * settles the starting stage. Further tests fill a picker's list by hand to isolate the selection,
 * call the list copy directly, and check the integer arithmetic that updates histories, killer and
 * reply.
 */
#include "search/move_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/threat_generators.h"
#include "search/search_parameters.h"
#include "support/policy_network_file.h"
#include "support/search_fixture.h"

namespace morrow {
namespace {

using test::Stone;
using test::stoneMove;

// The loop ends on the zero move that next() returns when it has nothing to give. With
// skipQuietMoves raised that can happen before the quiet stage, and the same picker may then be
// drained again with the flag lowered.
std::vector<Move> drain(MovePicker& picker, bool skipQuietMoves = false) {
    std::vector<Move> moves;
    while (const Move m = picker.next(skipQuietMoves)) moves.push_back(m);
    return moves;
}

// Keeps the order of the moves but drops colour and higher bits, so moves that differ in those
// alone compare equal.
std::vector<Square> squaresOf(const std::vector<Move>& moves) {
    std::vector<Square> squares;
    for (Move m : moves) squares.push_back(moveSquare(m));
    return squares;
}

// Used where the order within a group of moves is left open; sorting also puts repeated squares
// side by side for adjacent_find.
std::vector<Square> sortedSquares(std::vector<Move> moves) {
    std::vector<Square> squares = squaresOf(moves);
    std::sort(squares.begin(), squares.end());
    return squares;
}

// The distinct squares of a generator's list.
template <typename Generator>
std::vector<Square> generatedSquares(const Position& pos, Generator gen) {
    // The generator writes into this buffer and returns the end of what it wrote, so the buffer
    // must have room for its longest list.
    std::vector<ScoredMove> items(kMaxForcingMoves);
    const ScoredMove* end = gen(pos, items.data());
    std::vector<Square> squares;
    for (const ScoredMove* it = items.data(); it != end; ++it) squares.push_back(moveSquare(it->move));
    std::sort(squares.begin(), squares.end());
    // std::unique removes equal neighbours only, hence the sort before it. The size left is the
    // number of moves the picker should hand out, as it gives a square once even when the
    // generator lists it several times.
    squares.erase(std::unique(squares.begin(), squares.end()), squares.end());
    return squares;
}

class MovePickerTest : public test::SearchNodeTest {
protected:
    // The picker tests write to ss - 1 and the statistics tests reach back to ss - 6, four entries
    // before root(), so the stack needs that much room in front.
    SearchStackEntry* ss = stack.root() + 2;  // a node with plies before it
};

// X to move: an open three of X, two O stones nearby.
const std::vector<Stone> kOpenThreeX = {{5, 7}, {6, 7}, {7, 7}};
// Neither stone lies on row 7, so X's three stays open and both 4,7 and 8,7 are threat squares.
const std::vector<Stone> kScatteredO = {{6, 9}, {9, 9}};

struct StartCase {
    const char* name;
    Move ttMove;
    bool defenceMode;
    int expectedStage;
};

// The stage is read before the first next(), so it shows what the constructor made of the table
// move: a playable one starts the hash stage of its mode, another goes straight to generation.
TEST_F(MovePickerTest, TableMoveIsUsedOnlyWhenPlayable) {
    const StartCase cases[] = {
        {"empty square, mover's colour", stoneMove({8, 7}, Color::X), false, HashMove},
        {"empty square, defence mode", stoneMove({8, 7}, Color::X), true, DefenceHashMove},
        {"occupied square", stoneMove({7, 7}, Color::X), false, GenerateThreats},
        {"occupied square, defence mode", stoneMove({7, 7}, Color::X), true, GenerateDefences},
        {"opponent's colour", stoneMove({8, 7}, Color::O), false, GenerateThreats},
        {"off this board", stoneMove({16, 3}, Color::X), false, GenerateThreats},
        {"no move", kNoMove, false, GenerateThreats},
    };
    for (const StartCase& c : cases) {
        Position& pos = setUpPosition(15, 15, kOpenThreeX, kScatteredO, Color::X);
        MovePicker picker(worker(), c.ttMove, ss, c.defenceMode);
        EXPECT_EQ(picker.stage, c.expectedStage) << c.name;
        const std::vector<Move> moves = drain(picker);
        if (c.expectedStage == HashMove || c.expectedStage == DefenceHashMove) {
            ASSERT_FALSE(moves.empty()) << c.name;
            EXPECT_EQ(moves.front(), c.ttMove) << c.name;
        }
        // Runs for the refused table moves too: an occupied, wrongly coloured or off-board move
        // must not slip out in a later stage.
        for (Move m : moves) EXPECT_TRUE(isPlayableMove(pos, m)) << c.name;
    }
}

// Both hints lie on squares that extend the open three, so each could come out twice: once as a
// hint and once as a generated threat.
TEST_F(MovePickerTest, EverySquareIsHandedOutOnce) {
    setUpPosition(15, 15, kOpenThreeX, kScatteredO, Color::X);
    const Move ttMove = stoneMove({8, 7}, Color::X);  // also one of the threat squares
    ss->killer = stoneMove({4, 7}, Color::X);         // and so is the killer
    MovePicker picker(worker(), ttMove, ss, false);
    const std::vector<Move> moves = drain(picker);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front(), ttMove);
    std::vector<Square> squares = sortedSquares(moves);
    EXPECT_EQ(std::adjacent_find(squares.begin(), squares.end()), squares.end());
    // Guards against the opposite error, a killer square marked as seen without having been handed
    // out.
    EXPECT_NE(std::find(squares.begin(), squares.end(), makeSquare(4, 7)), squares.end());
}

struct CutoffCase {
    const char* name;
    std::vector<Stone> x, o;
    bool cutoff;
};

// Killer and reply are set; the quiet stage only follows when the opponent
// does not hold the strongest threat.
TEST_F(MovePickerTest, ThreatCutoffSkipsKillerReplyAndQuietMoves) {
    // Equal threats count as a cutoff: with X's five square at 10,7 and O's at 3,7 nothing follows
    // the threats. X's five square at 10,1 outranks O's open four, so there the killer, the reply
    // and quiet moves still come.
    const CutoffCase cases[] = {
        {"opponent has a five square, mover nothing",
         {{3, 2}, {8, 8}, {9, 10}},
         {{3, 3}, {3, 4}, {3, 5}, {3, 6}},
         true},
        {"opponent has a five square, mover an open four square",
         {{3, 2}, {10, 5}, {10, 6}, {10, 7}},
         {{3, 3}, {3, 4}, {3, 5}, {3, 6}},
         true},
        {"both have a five square",
         {{3, 2}, {10, 3}, {10, 4}, {10, 5}, {10, 6}},
         {{3, 3}, {3, 4}, {3, 5}, {3, 6}, {10, 2}},
         true},
        {"opponent has an open four square, mover a five square",
         {{10, 2}, {10, 3}, {10, 4}, {10, 5}, {12, 12}},
         {{3, 5}, {3, 6}, {3, 7}, {10, 6}},
         false},
        {"only the mover threatens", {{5, 7}, {6, 7}, {7, 7}}, {{9, 9}, {12, 3}}, false},
    };
    for (const CutoffCase& c : cases) {
        Position& pos = setUpPosition(15, 15, c.x, c.o, Color::X);
        // Checks the case itself first, so that a badly built position fails here and not as a
        // puzzling move order further down.
        ASSERT_EQ(threatCutoff(pos), c.cutoff) << c.name;
        // Killer and reply must lie outside the generated threats; otherwise they would come out
        // among those and be missing from the two places tested below.
        const Move killer = stoneMove({13, 13}, Color::X);
        const Move reply = stoneMove({0, 14}, Color::X);
        const Move previous = stoneMove(c.o.back(), Color::O);
        ss->killer = killer;
        (ss - 1)->currentMove = previous;
        // The picker finds the reply through the move in ss - 1, so that entry and this index must
        // name the same move.
        worker().replyMoves[orderingIndex(previous)] = reply;

        MovePicker picker(worker(), kNoMove, ss, false);
        const std::vector<Move> moves = drain(picker);
        const std::vector<Square> threats =
            generatedSquares(pos, [](const Position& p, ScoredMove* out) { return genAttacks(p, out); });
        // Sorting leaves the order among the threats open. The min keeps the range inside the
        // vector when the picker gives too few moves, so the comparison fails cleanly.
        const std::vector<Square> firstMoves =
            sortedSquares({moves.begin(), moves.begin() + std::min(moves.size(), threats.size())});
        EXPECT_EQ(firstMoves, threats) << c.name;
        if (c.cutoff) {
            EXPECT_EQ(moves.size(), threats.size()) << c.name;
            // An exhausted picker can be asked again and still answers with no move.
            EXPECT_EQ(picker.next(false), kNoMove) << c.name;
        } else {
            // More than the threats plus killer and reply means that at least one quiet move
            // followed.
            ASSERT_GT(moves.size(), threats.size() + 2) << c.name;
            EXPECT_EQ(moves[threats.size()], killer) << c.name;
            EXPECT_EQ(moves[threats.size() + 1], reply) << c.name;
        }
    }
}

struct CentreCase {
    int width, height;
    Color mover;
    Stone centre;
};

// The centre is width / 2 and height / 2 rounded down: 12 x 9 gives 6,4. Comparing with a list of
// one move also shows that nothing comes after it.
TEST_F(MovePickerTest, EmptyBoardGivesTheCentre) {
    const CentreCase cases[] = {
        {15, 15, Color::X, {7, 7}}, {15, 15, Color::O, {7, 7}}, {20, 20, Color::X, {10, 10}},
        {12, 9, Color::O, {6, 4}},  {5, 5, Color::X, {2, 2}},
    };
    for (const CentreCase& c : cases) {
        setUpPosition(c.width, c.height, {}, {}, c.mover);
        MovePicker picker(worker(), kNoMove, ss, false);
        EXPECT_EQ(drain(picker), std::vector<Move>{stoneMove(c.centre, c.mover)}) << c.width << "x" << c.height;
    }
}

TEST_F(MovePickerTest, SkippingQuietMovesLeavesThreatsKillerAndReply) {
    Position& pos = setUpPosition(15, 15, kOpenThreeX, kScatteredO, Color::X);
    const Move killer = stoneMove({13, 13}, Color::X);
    const Move reply = stoneMove({0, 14}, Color::X);
    const Move previous = stoneMove({9, 9}, Color::O);
    ss->killer = killer;
    (ss - 1)->currentMove = previous;
    worker().replyMoves[orderingIndex(previous)] = reply;

    MovePicker picker(worker(), kNoMove, ss, false);
    const std::vector<Move> loud = drain(picker, true);
    const std::size_t threatCount =
        generatedSquares(pos, [](const Position& p, ScoredMove* out) { return genAttacks(p, out); }).size();
    ASSERT_EQ(loud.size(), threatCount + 2);
    EXPECT_EQ(loud[threatCount], killer);
    EXPECT_EQ(loud[threatCount + 1], reply);
    // With the flag raised the picker waits in front of quiet generation. Its stage does not move
    // on, which is what lets the later drain still produce the quiet moves.
    EXPECT_EQ(picker.next(true), kNoMove);
    EXPECT_EQ(picker.stage, GenerateQuiets);

    // Lowering the flag again lets the quiet moves out, none of them seen before.
    const std::vector<Move> quiet = drain(picker, false);
    EXPECT_FALSE(quiet.empty());
    for (Move m : quiet) EXPECT_EQ(std::find(loud.begin(), loud.end(), m), loud.end());
}

// O's stones from 3,3 to 3,7 already make five, so there is nothing to defend and generation adds
// no move. The table move on the empty 12,12 is still handed out, because it is tested for
// playability and not for use.
TEST_F(MovePickerTest, DefenceWithAFiveOnTheBoardOffersOnlyTheTableMove) {
    const Move ttMove = stoneMove({12, 12}, Color::X);
    for (const bool withTableMove : {false, true}) {
        setUpPosition(15, 15, {{2, 2}, {5, 9}, {9, 9}}, {{3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}}, Color::X);
        const std::vector<Move> expected = withTableMove ? std::vector<Move>{ttMove} : std::vector<Move>{};
        // The constructor with the defence flag set and the one without a flag argument must agree
        // here.
        MovePicker mainKind(worker(), withTableMove ? ttMove : kNoMove, ss, true);
        EXPECT_EQ(drain(mainKind), expected);
        MovePicker defenceKind(worker(), withTableMove ? ttMove : kNoMove, ss);
        EXPECT_EQ(drain(defenceKind), expected);
    }
}

TEST_F(MovePickerTest, DefencesAreTheForcingMoves) {
    // O has a four; X must block its five square.
    setUpPosition(15, 15, {{3, 2}, {8, 8}}, {{3, 3}, {3, 4}, {3, 5}, {3, 6}}, Color::X);
    MovePicker picker(worker(), kNoMove, ss);
    // X's stone at 3,2 closes the near end, leaving 3,7 as the one square that completes O's five.
    EXPECT_EQ(squaresOf(drain(picker)), std::vector<Square>{makeSquare(3, 7)});
}

// With empty ordering tables the scores are the positional bonuses: the four
// orthogonal neighbours of a lone centre stone tie for the best score and
// come out in the order the quiet scan stored them (x-major).
TEST_F(MovePickerTest, EqualScoresComeOutInStoredOrder) {
    setUpPosition(15, 15, {{7, 7}}, {}, Color::O);
    MovePicker picker(worker(), kNoMove, ss, false);
    std::vector<Move> moves = drain(picker);
    // Must precede the resize, which would pad a shorter list with zero moves.
    ASSERT_GE(moves.size(), 4u);
    moves.resize(4);
    EXPECT_EQ(squaresOf(moves),
              (std::vector<Square>{makeSquare(6, 7), makeSquare(7, 6), makeSquare(7, 8), makeSquare(8, 7)}));
}

struct HandOutCase {
    const char* name;
    std::vector<std::pair<Stone, int>> list;  // square and score, in stored order
    std::vector<Stone> expected;
};

TEST_F(MovePickerTest, BestFirstHandOut) {
    // In the repeated case the stored scores are 5, 4, 5, 6: 3,3 leads with 6, then 1,1 comes out
    // for its first 5, its second 5 is dropped as seen, and 2,2 ends with 4.
    const HandOutCase cases[] = {
        {"ascending", {{{1, 1}, 1}, {{2, 2}, 2}, {{3, 3}, 3}}, {{3, 3}, {2, 2}, {1, 1}}},
        {"ties keep stored order",
         {{{1, 1}, 3}, {{2, 2}, 5}, {{3, 3}, 5}, {{4, 4}, 1}},
         {{2, 2}, {3, 3}, {1, 1}, {4, 4}}},
        {"all equal", {{{4, 4}, 0}, {{1, 1}, 0}, {{3, 3}, 0}}, {{4, 4}, {1, 1}, {3, 3}}},
        {"a repeated square comes out once",
         {{{1, 1}, 5}, {{2, 2}, 4}, {{1, 1}, 5}, {{3, 3}, 6}},
         {{3, 3}, {1, 1}, {2, 2}}},
        {"negative scores", {{{1, 1}, -9}, {{2, 2}, -3}}, {{2, 2}, {1, 1}}},
    };
    setUpPosition(15, 15, {{7, 7}}, {{8, 8}}, Color::X);
    for (const HandOutCase& c : cases) {
        MovePicker picker(worker(), kNoMove, ss, false);
        // Enters the pick stage directly, skipping generation. Selection there works on the seen
        // rows, the half-open range current..end and the list, so these are set by hand; a square
        // left marked in seenRows would be skipped.
        picker.stage = PickQuiets;
        std::fill(std::begin(picker.seenRows), std::end(picker.seenRows), 0u);
        picker.current = 0;
        picker.end = static_cast<int>(c.list.size());
        for (std::size_t k = 0; k < c.list.size(); ++k)
            picker.list[k] = ScoredMove{stoneMove(c.list[k].first, Color::X), c.list[k].second};
        std::vector<Move> expected;
        for (Stone s : c.expected) expected.push_back(stoneMove(s, Color::X));
        EXPECT_EQ(drain(picker), expected) << c.name;
    }
}

// The policy logit of the move's square for the side to move.
float policyOf(const Position& pos, Move m) {
    // scorePolicy overwrites the item's score in place and policyLogit turns that integer back
    // into a logit. The position must have a policy network, since the pointer is dereferenced.
    ScoredMove item{m, 0};
    scorePolicy(pos, &item, 1);
    return policyLogit(*pos.policyNetwork, item.score);
}

// With a policy, the table move, the threats, the killer and the reply keep
// their places and the quiet moves follow best policy first: with empty
// ordering tables and no positional bonus the policy alone orders them.
// They are the moves the picker gives without a policy, each once.
TEST_F(MovePickerTest, ThePolicyOrdersTheQuietMovesAfterTheOthers) {
    // The position later holds the raw pointer to these weights, so they must outlive its use by
    // the picker and by policyOf.
    const auto weights = test::builtInWeightsWithPolicyHead(0.5f, -0.25f, 1.0f);
    ASSERT_NE(weights, nullptr);
    const Move ttMove = stoneMove({10, 10}, Color::X);  // a quiet square
    const Move killer = stoneMove({13, 13}, Color::X);
    const Move reply = stoneMove({0, 14}, Color::X);
    const Move previous = stoneMove({9, 9}, Color::O);
    Position& pos = setUpPosition(15, 15, kOpenThreeX, kScatteredO, Color::X);
    ss->killer = killer;
    (ss - 1)->currentMove = previous;
    worker().replyMoves[orderingIndex(previous)] = reply;
    // Done before both pickers are built, so they see the same bonuses and the policy alone
    // separates the quiet moves of the second.
    std::fill(std::begin(pos.squareBonus), std::end(pos.squareBonus), 0);
    MovePicker plain(worker(), ttMove, ss, false);
    const std::vector<Move> withoutPolicy = drain(plain);

    useNetwork(pos, {.weights = weights.get(), .policy = true});
    ASSERT_EQ(pos.policyNetwork, weights.get());
    ASSERT_EQ(pos.network, nullptr);
    MovePicker picker(worker(), ttMove, ss, false);
    const std::vector<Move> moves = drain(picker);

    const std::vector<Square> squares = sortedSquares(moves);
    EXPECT_EQ(std::adjacent_find(squares.begin(), squares.end()), squares.end());
    EXPECT_EQ(squares, sortedSquares(withoutPolicy));

    const std::vector<Square> threats =
        generatedSquares(pos, [](const Position& p, ScoredMove* out) { return genAttacks(p, out); });
    // One table move, the threats, then killer and reply. The table move is no threat square, so
    // it adds to the count instead of taking a threat's place.
    const std::size_t loud = 1 + threats.size() + 2;
    ASSERT_GT(moves.size(), loud + 10);
    EXPECT_EQ(moves[0], ttMove);
    EXPECT_EQ(sortedSquares({moves.begin() + 1, moves.begin() + 1 + static_cast<std::ptrdiff_t>(threats.size())}),
              threats);
    EXPECT_EQ(moves[loud - 2], killer);
    EXPECT_EQ(moves[loud - 1], reply);

    // High enough for the first quiet move to pass; from then on a logit is compared with the one
    // just before it.
    float last = 1e30f;
    for (std::size_t k = loud; k < moves.size(); ++k) {
        const float policy = policyOf(pos, moves[k]);
        // The ordering score keeps 1 / kPolicyOrderingWeight of a logit.
        EXPECT_LE(policy, last + 1.0f / kPolicyOrderingWeight + 1e-4f) << k;
        last = policy;
    }
}

// The first and third items share the square 1,1 and differ in their high bits. A list that fits
// is copied with its repeats, which the picker drops on handing out.
TEST(GeneratedListCopy, ShortListsAreCopiedWhole) {
    const std::vector<ScoredMove> items = {{stoneMove({1, 1}, Color::X), 3},
                                           {stoneMove({2, 2}, Color::X) | 0x1000, 1},
                                           {stoneMove({1, 1}, Color::X) | 0x2000, 3}};
    std::vector<ScoredMove> list(kPickerListCapacity);
    ASSERT_EQ(copyGeneratedList(items.data(), items.data() + items.size(), list.data()), 3);
    for (std::size_t k = 0; k < items.size(); ++k) EXPECT_EQ(list[k].move, items[k].move);
}

// More items than the picker holds: only possible with repeated squares, of
// which the first item is kept, in generation order.
TEST(GeneratedListCopy, LongListsKeepTheFirstItemOfEverySquare) {
    // Three rounds over 20 * 10 squares give 600 items for 200 squares, with the round number in
    // the high bits.
    std::vector<ScoredMove> items;
    for (int round = 0; round < 3; ++round)
        for (int x = 0; x < 20; ++x)
            for (int y = 0; y < 10; ++y)
                items.push_back({stoneMove({x, y}, Color::O) | static_cast<Move>(round) << 12, 0});
    ASSERT_GT(items.size(), static_cast<std::size_t>(kPickerListCapacity));
    std::vector<ScoredMove> list(kPickerListCapacity);
    ASSERT_EQ(copyGeneratedList(items.data(), items.data() + items.size(), list.data()), 200);
    // The first 200 items are round 0, so comparing whole move words shows that the earliest item
    // of a square was kept.
    for (int k = 0; k < 200; ++k) EXPECT_EQ(list[k].move, items[k].move) << k;
}

// A killer remembered from a line of the other colour (after a pass) is not
// handed out, and does not hide the square from the generated moves.
TEST_F(MovePickerTest, KillerOfTheOtherColourIsPassedOver) {
    setUpPosition(15, 15, {{7, 7}}, {}, Color::O);
    ss->killer = stoneMove({6, 7}, Color::X);
    MovePicker picker(worker(), kNoMove, ss, false);
    const std::vector<Move> moves = drain(picker);
    // A move word includes the colour, so X at 6,7 and O at 6,7 are different moves on one square
    // and can be counted apart.
    EXPECT_EQ(std::count(moves.begin(), moves.end(), ss->killer), 0);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), stoneMove({6, 7}, Color::O)), 1);
}

// ---------------------------------------------------------------------------
// Ordering statistics.

class OrderingStatsTest : public MovePickerTest {
protected:
    void SetUp() override {
        MovePickerTest::SetUp();
        pos = &setUpPosition(15, 15, {{7, 7}}, {{8, 8}}, Color::X);
        // Separate rows for the six plies back, so that an update to one can be told from an
        // update to another.
        for (int back = 1; back <= 6; ++back) (ss - back)->pairRow = worker().pairHistory[back];
        (ss - 1)->currentMove = previous;
    }

    int history(Move m) { return worker().history[orderingIndex(m)]; }
    // Reads through the stack's row pointer, so it must not be called for a ply whose row was set
    // to null.
    int pair(int back, Move m) { return (ss - back)->pairRow[orderingIndex(m)]; }

    Position* pos = nullptr;
    const Move move = stoneMove({6, 6}, Color::X);
    const Move previous = stoneMove({8, 8}, Color::O);
};

TEST_F(OrderingStatsTest, ZeroBonusRecordsKillerAndReplyOnly) {
    // A nonzero start would also reveal a decay of the old value, which a start at zero would
    // hide.
    worker().history[orderingIndex(move)] = 700;
    updateOrderingStats(worker(), ss, move, nullptr, 0, 0);
    EXPECT_EQ(ss->killer, move);
    EXPECT_EQ(worker().replyMoves[orderingIndex(previous)], move);
    EXPECT_EQ(history(move), 700);
    for (int back : {1, 2, 4, 6}) EXPECT_EQ(pair(back, move), 0);
}

struct GravityCase {
    int before;
    int bonus;
    int history;   // history after the update
    int pairNear;  // rows 1, 2 and 4 after the update
    int pairFar;   // row 6, updated with half the bonus
};

TEST_F(OrderingStatsTest, BonusArithmeticTruncatesTowardZero) {
    // A bonus of 16 adds 16 * 32 = 512 and takes off a share of the old value: 1000 * 512 / 10368
    // is 49.4, cut to 49. Pair rows decay more slowly, by 17. A bonus of 323 adds 10336 and still
    // counts; 324 gives 10368 and is ignored.
    const GravityCase cases[] = {
        {1000, 16, 1000 + 512 - 49, 1000 + 512 - 17, 1000 + 256 - 8},
        {-1000, 16, -1000 + 512 + 49, -1000 + 512 + 17, -1000 + 256 + 8},
        {0, 17, 544, 544, 256},
        {500, -9, 500 - 288 - 13, 500 - 288 - 4, 500 - 128 - 2},
        {10368, 323, 10368, 10368 + 10336 - 3577, 10368 + 5152 - 1783},
        {2000, 324, 2000, 2000, 2000 + 5184 - 346},  // too large, except half for row 6
        {2000, 648, 2000, 2000, 2000},
    };
    for (const GravityCase& c : cases) {
        // Reset for each case, because updates build on the value already stored.
        worker().history[orderingIndex(move)] = static_cast<std::int16_t>(c.before);
        for (int back : {1, 2, 4, 6}) (ss - back)->pairRow[orderingIndex(move)] = static_cast<std::int16_t>(c.before);
        updateOrderingStats(worker(), ss, move, nullptr, 0, c.bonus);
        EXPECT_EQ(history(move), c.history) << c.before << " " << c.bonus;
        for (int back : {1, 2, 4}) EXPECT_EQ(pair(back, move), c.pairNear) << c.before << " " << c.bonus;
        // The bonus is halved in integers before scaling: 17 / 2 is 8, giving 256, and -9 / 2 is
        // -4, giving -128.
        EXPECT_EQ(pair(6, move), c.pairFar) << c.before << " " << c.bonus;
    }
}

TEST_F(OrderingStatsTest, TriedMovesArePunished) {
    const Move tried[] = {stoneMove({5, 5}, Color::X), stoneMove({9, 9}, Color::X)};
    updateOrderingStats(worker(), ss, move, tried, 2, 16);
    // From zero there is nothing to decay, so the values are the plain scaled bonus: 16 * 32 for
    // the best move, its negative for the tried ones, and half of that in row 6.
    EXPECT_EQ(history(move), 512);
    for (Move t : tried) {
        EXPECT_EQ(history(t), -512);
        for (int back : {1, 2, 4}) EXPECT_EQ(pair(back, t), -512);
        EXPECT_EQ(pair(6, t), -256);
    }
}

TEST_F(OrderingStatsTest, MissingRowsAndPassesAreLeftAlone) {
    (ss - 2)->pairRow = nullptr;
    (ss - 1)->currentMove = kPassMove;
    updateOrderingStats(worker(), ss, move, nullptr, 0, 4);
    EXPECT_EQ(worker().replyMoves[orderingIndex(kPassMove)], kNoMove);
    // 4 * 32 = 128, and half the bonus gives 64 in row 6. The rows beyond the missing one are
    // still updated; row 2 is not read, as its pointer is null.
    EXPECT_EQ(pair(1, move), 128);
    EXPECT_EQ(pair(4, move), 128);
    EXPECT_EQ(pair(6, move), 64);
}

}  // namespace
}  // namespace morrow
