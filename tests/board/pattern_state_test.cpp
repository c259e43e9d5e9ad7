// Cell classes, counters, threat lists, the incremental evaluation and the
// set-up operations on small hand-made positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/cell_class.h"
#include "board/position.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

using test::moveO;
using test::moveX;
using test::newPosition;

constexpr int kX = sideIndex(Color::X);
constexpr int kO = sideIndex(Color::O);

// A threat entry packs its fields into one word: square and colour lowest, direction in bits 12
// and 13, key cells from bit 14, group in bits 25 and 26, class in bits 27 to 30. An entry built
// with (2u << 12) gives 2 here.
int entryDirection(Move e) { return (e >> 12) & 3; }
int entryGroup(Move e) { return (e >> 25) & 3; }
int entryClass(Move e) { return (e >> 27) & 0xF; }

// Picks one direction's entries out of a side's list, in list order. Slots at or past count are
// not read.
std::vector<Move> entriesOf(const Position& pos, int side, int direction) {
    const ThreatList& list = currentState(pos).threats[side];
    std::vector<Move> entries;
    for (std::uint64_t k = 0; k < list.count; ++k)
        if (entryDirection(list.entries[k]) == direction) entries.push_back(list.entries[k]);
    return entries;
}

// Compares the square alone, so colour, direction and the bits above them do not matter.
bool listsSquare(const std::vector<Move>& entries, Square sq) {
    return std::any_of(entries.begin(), entries.end(), [sq](Move e) { return moveSquare(e) == sq; });
}

TEST(EmptyBoard, EverySquareInClassNone) {
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{15, 15}, Case{5, 5}, Case{20, 20}, Case{5, 20}, Case{17, 9}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        auto pos = newPosition(c.width, c.height);
        const PlyState& state = currentState(*pos);
        for (int side : {kX, kO}) {
            // With no stones each square belongs to ClassNone for both sides, so that count is the
            // board's area, 225 on 15 x 15, and the others are zero.
            EXPECT_EQ(state.classCount[side][ClassNone], c.width * c.height);
            for (int cls = 1; cls < kCellClassCount; ++cls) EXPECT_EQ(state.classCount[side][cls], 0);
            EXPECT_EQ(state.threats[side].count, 0u);
            EXPECT_EQ(state.hasFour[side], 0);
        }
        EXPECT_EQ(state.evalSum, 0);
        EXPECT_EQ(pos->blackColor, kColorBitsX);
    }
}

TEST(SquareBonus, WorkedValues) {
    struct Case {
        // An odd board has one middle square, while on 20 x 20 (9, 9) is one of four. The bonus is
        // positive there and lowest at the corners, with the edge square (0, 7) in between.
        int size, x, y, bonus;
    };
    for (const Case& c : {Case{15, 7, 7, 806}, Case{15, 0, 0, -630}, Case{15, 0, 7, -286}, Case{20, 9, 9, 630},
                          Case{20, 0, 0, -806}}) {
        auto pos = newPosition(c.size, c.size);
        EXPECT_EQ(pos->squareBonus[makeSquare(c.x, c.y)], c.bonus) << c.size << ": " << c.x << "," << c.y;
    }
}

TEST(SquareBonus, SumsToAboutZeroAndOffBoardIsZero) {
    auto pos = newPosition(11, 7);
    long sum = 0;
    for (int x = 0; x < 11; ++x)
        for (int y = 0; y < 7; ++y) sum += pos->squareBonus[makeSquare(x, y)];
    // Taking a mean rounded down from each of the 77 squares leaves the remainder of the raw
    // total, somewhere from 0 to 76.
    EXPECT_GE(sum, 0);
    EXPECT_LT(sum, 11 * 7);  // the mean is truncated
    // The first column past the width, and below it the first row past the height.
    EXPECT_EQ(pos->squareBonus[makeSquare(11, 0)], 0);
    EXPECT_EQ(pos->squareBonus[makeSquare(0, 7)], 0);
}

TEST(Evaluation, CentreStoneOnOpenBoard) {
    struct Case {
        Move move;
        // Counted from X's side, so the same stone in O's colour gives the same number negated.
        int evalSum;
    };
    // 806 bonus + 5 (kPositionalWeight) x 4 directions x 142 (the weight of an all-empty window).
    for (const Case& c : {Case{moveX(7, 7), 3646}, Case{moveO(7, 7), -3646}}) {
        auto pos = newPosition(15, 15);
        makeMove(*pos, c.move);
        EXPECT_EQ(currentState(*pos).evalSum, c.evalSum);
    }
}

TEST(CellClasses, FifthStoneOfAnExactFive) {
    // The fifth stone played at either end or in the middle of the row.
    for (int last : {3, 5, 7}) {
        SCOPED_TRACE(testing::Message() << "last stone at x=" << last);
        auto pos = newPosition(15, 15);
        for (int x = 3; x <= 7; ++x)
            if (x != last) makeMove(*pos, moveX(x, 7));
        // O's stone goes to a corner, off the row, so it blocks neither end of the five.
        makeMove(*pos, moveO(0, 0));
        makeMove(*pos, moveX(last, 7));
        const PlyState& state = currentState(*pos);
        // The five is recorded once, on the stone that completed it; the four older stones of the
        // row stay in ClassNone.
        EXPECT_EQ(cellClassOf(*pos, makeSquare(last, 7), Color::X), ClassHasFive);
        EXPECT_EQ(state.classCount[kX][ClassHasFive], 1);
        for (int x = 3; x <= 7; ++x) {
            if (x == last) continue;
            EXPECT_EQ(cellClassOf(*pos, makeSquare(x, 7), Color::X), ClassNone) << x;
        }
    }
}

TEST(ThreatLists, TwoInARowGivesThreeEntries) {
    auto pos = newPosition(15, 15);
    makeMove(*pos, moveX(6, 7));
    makeMove(*pos, moveX(7, 7));
    const std::vector<Move> entries = entriesOf(*pos, kX, Horizontal);
    ASSERT_FALSE(entries.empty());
    for (Move e : entries) {
        // Group 3 marks the threes, as group 2 in the next test marks the fours.
        EXPECT_EQ(entryGroup(e), 3);
        EXPECT_EQ(moveColorBits(e), kColorBitsX);
        EXPECT_EQ(entryClass(e), 0) << "lists carry no class";
        // entryWithClass supplies the class the list leaves out, and it has to be the one the
        // position currently gives that square for X.
        EXPECT_EQ(entryClass(entryWithClass(*pos, e, kX)), cellClassOf(*pos, moveSquare(e), Color::X));
    }
    // With stones on 6 and 7, these are the cells next to the pair; a stone on either makes three
    // in a row with room on both sides.
    for (int x : {5, 8}) {
        EXPECT_TRUE(listsSquare(entries, makeSquare(x, 7))) << x;
        EXPECT_EQ(patternCode(pos->patternSlots[makeSquare(x, 7)][Horizontal], Color::X), OpenThree);
    }
    EXPECT_EQ(currentState(*pos).threats[kO].count, 0u);
}

TEST(ThreatLists, ThreeInARowGivesFourEntries) {
    auto pos = newPosition(15, 15);
    for (int x = 6; x <= 8; ++x) makeMove(*pos, moveX(x, 7));
    const std::vector<Move> entries = entriesOf(*pos, kX, Horizontal);
    ASSERT_FALSE(entries.empty());
    for (Move e : entries) {
        EXPECT_EQ(entryGroup(e), 2) << "square " << moveSquare(e);
        EXPECT_EQ(entryClass(e), 0) << "lists carry no class";
        EXPECT_EQ(entryClass(entryWithClass(*pos, e, kX)), cellClassOf(*pos, moveSquare(e), Color::X));
    }
    // Next to the row from 6 to 8, a stone on 5 or 9 makes four with both ends open.
    for (int x : {5, 9}) EXPECT_EQ(patternCode(pos->patternSlots[makeSquare(x, 7)][Horizontal], Color::X), OpenFour);
    EXPECT_TRUE(listsSquare(entries, makeSquare(5, 7)));
    EXPECT_TRUE(listsSquare(entries, makeSquare(9, 7)));
    EXPECT_EQ(currentState(*pos).hasFour[kX], 1);
}

TEST(ThreatLists, RemovalMovesLastEntryIntoTheHole) {
    // Entries: square | colour | direction << 12 | key cells and group above.
    const Move a = 0x4A3u | (1u << 12) | (0x84u << 14);
    // Same square and colour as a, so only the direction tells the two apart in the low 14 bits; c
    // and d stand on other squares, and d also carries class bits.
    const Move b = 0x4A3u | (2u << 12) | (0x30u << 14);
    const Move c = 0x411u | (3u << 12) | (3u << 25);
    const Move d = 0x4A4u | (1u << 12) | (9u << 27);
    struct Case {
        Move removed;
        std::vector<Move> expected;
    };
    const Case cases[] = {
        {0x4A3u | (1u << 12), {d, b, c}},         // found on its low 14 bits, last entry fills the hole
        {0x4A3u | (2u << 12) | (7u << 27), {a, d, c}},  // bits above 13 are ignored
        {d, {a, b, c}},                           // the last entry itself
        {0x4A3u | (3u << 12), {a, b, c, d}},      // not in the list: unchanged
        {0x8A3u | (1u << 12), {a, b, c, d}},      // other colour: unchanged
    };
    for (const Case& k : cases) {
        ThreatList list{};
        for (Move e : {a, b, c, d}) appendThreat(list, e);
        // Removing a puts d in slot 0 and drops the count to three, giving d, b, c. Code that
        // walks a list therefore cannot rely on entries staying in the order they were added.
        removeThreat(list, k.removed);
        EXPECT_EQ(std::vector<Move>(list.entries, list.entries + list.count), k.expected) << std::hex << k.removed;
    }
}

TEST(ThreatLists, ListOrderIsReproducible) {
    const Move moves[] = {moveX(7, 7), moveO(8, 8), moveX(7, 8), moveO(6, 6), moveX(7, 6), moveO(9, 9), moveX(8, 7)};
    auto a = newPosition(15, 15);
    auto b = newPosition(15, 15);
    for (Move m : moves) makeMove(*a, m);
    // The second board plays and takes back an extra O stone after each move. Undo must bring back
    // the order of the lists and not just their contents, because the comparison below goes slot
    // by slot.
    for (Move m : moves) {
        makeMove(*b, m);
        makeMove(*b, moveO(0, 14));
        undoMove(*b, makeSquare(0, 14));
    }
    for (int side : {kX, kO}) {
        const ThreatList& la = currentState(*a).threats[side];
        const ThreatList& lb = currentState(*b).threats[side];
        ASSERT_EQ(la.count, lb.count);
        EXPECT_TRUE(std::equal(la.entries, la.entries + la.count, lb.entries));
    }
}

TEST(KeyOnlyMove, CompletedStateEqualsMadeState) {
    const Move prefix[] = {moveX(7, 7), moveO(8, 8), moveX(7, 8), moveO(6, 6)};
    auto made = newPosition(15, 15);
    auto completed = newPosition(15, 15);
    for (Move m : prefix) {
        makeMove(*made, m);
        makeMove(*completed, m);
    }
    // Both boards play O although X is to move after the four prefix moves. makeMove goes by the
    // mover's colour and leaves X to move, 1; the key-only path turns the 1 into 0. The rest of
    // the state must still match.
    makeMove(*made, moveO(7, 9));
    makeMoveKeyOnly(*completed, moveO(7, 9));
    completePendingMove(*completed);
    const PlyState& a = currentState(*made);
    const PlyState& b = currentState(*completed);
    // Whatever PlyState holds before threats is compared as raw bytes. The lists are compared only
    // up to their counts, since slots beyond them may hold leftovers.
    EXPECT_EQ(0, std::memcmp(&a, &b, offsetof(PlyState, threats)));
    for (int side : {kX, kO}) {
        ASSERT_EQ(a.threats[side].count, b.threats[side].count);
        EXPECT_TRUE(std::equal(a.threats[side].entries, a.threats[side].entries + a.threats[side].count,
                               b.threats[side].entries));
    }
    EXPECT_EQ(0, std::memcmp(made->cellClass, completed->cellClass, sizeof made->cellClass));
    EXPECT_EQ(made->nodeCount, completed->nodeCount);
    EXPECT_EQ(made->xToMove, 1) << "set from the mover's colour";
    EXPECT_EQ(completed->xToMove, 0) << "toggled";
}

TEST(SetUp, RebuildFromBoardExchangesColours) {
    const Square a = makeSquare(3, 4);
    const Square b = makeSquare(9, 2);
    const Square c = makeSquare(1, 10);
    struct Case {
        bool exchange;
        std::uint32_t onA, onB;
    };
    for (const Case& k : {Case{true, kColorBitsO, kColorBitsX}, Case{false, kColorBitsX, kColorBitsO}}) {
        auto pos = newPosition(12, 12);
        makeMove(*pos, makeMoveWord(b, Color::O));
        makeMove(*pos, makeMoveWord(a, Color::X));
        BoardCells saved;
        std::memcpy(saved, pos->boardCells, sizeof saved);
        // Black belongs to O from here on, so the rebuild has a side other than the starting one
        // to carry over.
        pos->blackColor = kColorBitsO;
        makeMove(*pos, makeMoveWord(c, Color::X));  // not in the saved board
        // X has just played c, so this is 0 and the rebuild must leave 1, with or without the
        // exchange.
        const std::uint8_t xToMove = pos->xToMove;

        rebuildFromBoard(*pos, saved, k.exchange);
        EXPECT_EQ(cellAt(*pos, a), k.onA);
        EXPECT_EQ(cellAt(*pos, b), k.onB);
        EXPECT_TRUE(isEmptySquare(*pos, c));
        EXPECT_EQ(pos->stoneCount, 2u);
        EXPECT_EQ(pos->xToMove, xToMove ^ 1);
        // The side that had black keeps it, under its new colour.
        EXPECT_EQ(pos->blackColor, k.exchange ? kColorBitsX : kColorBitsO);
        // The stone on b was played first, but a at (3, 4) comes before b at (9, 2) in square
        // order.
        EXPECT_EQ(historyMove(*pos, 0), a | k.onA) << "stones enter the history in square order";
        EXPECT_EQ(historyMove(*pos, 1), b | k.onB);

        // The same two stones played on a new board are the reference: the rebuilt key and cell
        // classes must show no trace of c or of the old colours.
        auto direct = newPosition(12, 12);
        makeMove(*direct, a | k.onA);
        makeMove(*direct, b | k.onB);
        EXPECT_EQ(positionKey(*pos), positionKey(*direct));
        EXPECT_EQ(0, std::memcmp(pos->cellClass, direct->cellClass, sizeof pos->cellClass));
    }
}

// Writes an n x n diagram row by row, two characters a cell: a space, then the sign. On a 9 x 9
// board (2, 1) lands at 2 * (1 * 9 + 2) + 1 = 23.
std::string diagram(int n, const std::vector<std::pair<Square, char>>& cells) {
    std::string text(2 * n * n, ' ');
    for (int i = 0; i < n * n; ++i) text[2 * i + 1] = '.';
    for (auto [sq, c] : cells) text[2 * (squareY(sq) * n + squareX(sq)) + 1] = c;
    return text;
}

TEST(SetUp, DiagramPlaysStonesAndReturnsMarks) {
    struct Case {
        std::vector<std::pair<Square, char>> cells;
        std::uint64_t stones;
        std::vector<Move> marks;
    };
    // In the first diagram the 7 is neither stone nor mark. In the second '!' comes back as an X
    // move and '?' as an O move, with (2, 6) ahead of (5, 3) although its row is written later.
    const Case cases[] = {
        {{{makeSquare(2, 1), 'X'}, {makeSquare(1, 2), 'O'}, {makeSquare(4, 4), 'X'}, {makeSquare(3, 0), '7'}}, 3, {}},
        {{{makeSquare(0, 0), 'O'}, {makeSquare(5, 3), '?'}, {makeSquare(2, 6), '!'}},
         1,
         {moveX(2, 6), moveO(5, 3)}},
    };
    for (const Case& c : cases) {
        auto pos = newPosition(9, 9);
        const std::vector<Move> marks = setupFromDiagram(*pos, diagram(9, c.cells), kColorBitsO);
        EXPECT_EQ(pos->stoneCount, c.stones);
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(pos->blackColor, kColorBitsO);
        // X is to move after the set-up whatever stones stand there: the first diagram has two X
        // and one O, the second a single O.
        EXPECT_EQ(pos->xToMove, 1);
        for (auto [sq, ch] : c.cells) {
            // Only 'X' and 'O' become stones; under the other signs the cell must hold 0.
            const std::uint32_t expected = ch == 'X' ? kColorBitsX : ch == 'O' ? kColorBitsO : 0;
            EXPECT_EQ(cellAt(*pos, sq), expected) << sq;
        }
    }
}

TEST(SetUp, DiagramStonesEnterHistoryColumnByColumn) {
    auto pos = newPosition(6, 6);
    setupFromDiagram(*pos, diagram(6, {{makeSquare(3, 0), 'X'}, {makeSquare(1, 5), 'O'}, {makeSquare(1, 2), 'X'}}),
                     kColorBitsX);
    ASSERT_EQ(pos->stoneCount, 3u);
    // Column 1 comes before column 3, and within it row 2 before row 5, though (3, 0) is the first
    // sign in the text.
    EXPECT_EQ(historyMove(*pos, 0), moveX(1, 2));
    EXPECT_EQ(historyMove(*pos, 1), moveO(1, 5));
    EXPECT_EQ(historyMove(*pos, 2), moveX(3, 0));
}

TEST(CopyPosition, CopiesPatternStateAndZeroesEvaluation) {
    auto source = newPosition(15, 15);
    for (Move m : {moveX(7, 7), moveO(8, 8), moveX(7, 8), moveO(6, 6), moveX(7, 6)}) makeMove(*source, m);
    // The target starts as 9 x 9, so the copy has to replace state built for another board size.
    auto target = newPosition(9, 9);
    copyPosition(*target, *source);
    const PlyState& s = currentState(*source);
    const PlyState& t = currentState(*target);
    EXPECT_EQ(0, std::memcmp(source->cellClass, target->cellClass, sizeof source->cellClass));
    EXPECT_EQ(0, std::memcmp(s.classCount, t.classCount, sizeof s.classCount));
    EXPECT_EQ(t.evalSum, 0);
    // Shows that the zero above was set by the copy and not carried over from a source whose sum
    // was zero.
    EXPECT_NE(s.evalSum, 0);
    for (int side : {kX, kO}) {
        ASSERT_EQ(s.threats[side].count, t.threats[side].count);
        EXPECT_TRUE(std::equal(s.threats[side].entries, s.threats[side].entries + s.threats[side].count,
                               t.threats[side].entries));
    }
}

}  // namespace
}  // namespace morrow
