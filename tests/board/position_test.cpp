// Board geometry, hashing and the exactness of make / undo on the board,
// history and key.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <vector>

#include "board/position.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

using test::moveO;
using test::moveX;
using test::newPosition;

TEST(BoardGeometry, SquareEncoding) {
    struct Case {
        int x, y;
        Square sq;
    };
    // A square is x * 32 + y, so (4, 19) is 4 * 32 + 19 = 147. The pair (1, 0) and (0, 1) would
    // catch swapped axes.
    for (const Case& c : {Case{0, 0, 0}, Case{19, 19, 627}, Case{1, 0, 32}, Case{0, 1, 1}, Case{4, 19, 147}}) {
        EXPECT_EQ(makeSquare(c.x, c.y), c.sq);
        EXPECT_EQ(squareX(c.sq), c.x);
        EXPECT_EQ(squareY(c.sq), c.y);
    }
}

TEST(BoardGeometry, OnBoardFollowsWidthAndHeight) {
    auto pos = newPosition(5, 20);
    EXPECT_TRUE(isOnBoard(*pos, makeSquare(4, 19)));
    EXPECT_FALSE(isOnBoard(*pos, makeSquare(5, 0)));
    // Row 20 still fits in the 32 values a column spans, so the square number alone does not rule
    // it out; the height of 20 must.
    EXPECT_FALSE(isOnBoard(*pos, makeSquare(0, 20)));
    EXPECT_FALSE(isOnBoard(*pos, kPassMove));
}

TEST(BoardGeometry, ResetGivesEmptyBoardWithXToMove) {
    struct Case {
        int width, height;
    };
    // The 5x20 and 20x5 boards catch a reset that mixes up width and height, which square boards
    // would hide.
    for (const Case& c : {Case{15, 15}, Case{5, 20}, Case{20, 5}, Case{20, 20}, Case{5, 5}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        auto pos = newPosition(c.width, c.height);
        EXPECT_EQ(positionKey(*pos), 0u);
        EXPECT_EQ(pos->stoneCount, 0u);
        EXPECT_EQ(pos->xToMove, 1);
        EXPECT_EQ(pos->current, 0u);
        for (int x = 0; x < c.width; ++x) {
            // The mask is indexed by column and holds one bit per row: height 15 gives (1 << 15) -
            // 1 = 32767, with no bit set above the board.
            EXPECT_EQ(pos->emptyRows[x], (1u << c.height) - 1) << "column " << x;
            for (int y = 0; y < c.height; ++y) {
                EXPECT_TRUE(isEmptySquare(*pos, makeSquare(x, y)));
                EXPECT_EQ(cellAt(*pos, makeSquare(x, y)), 0u);
            }
        }
    }
}

// Keys are combined by XOR, so a zero key would make its stone invisible in the hash, and two
// equal keys would cancel each other. SideKey shares the same space and is checked along with the
// stones.
TEST(Hashing, ZobristKeysArePairwiseDistinctAndNonZero) {
    std::vector<std::uint64_t> keys(ZobristTable.begin(), ZobristTable.end());
    keys.push_back(SideKey);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 0u), 0);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(Hashing, KeyDependsOnStonesNotOnOrder) {
    auto a = newPosition(15, 15);
    auto b = newPosition(15, 15);
    const Square s = makeSquare(3, 4);
    const Square t = makeSquare(10, 2);
    makeMove(*a, makeMoveWord(s, Color::X));
    makeMove(*a, makeMoveWord(t, Color::O));
    makeMove(*b, makeMoveWord(t, Color::O));
    makeMove(*b, makeMoveWord(s, Color::X));
    // X stones use the upper half of the table, O stones the plain square: s = 3 * 32 + 4 = 100
    // reads entry 1124 for X, and t = 10 * 32 + 2 = 322 reads entry 322 for O.
    EXPECT_EQ(positionKey(*a), ZobristTable[1024 + s] ^ ZobristTable[t]);
    // The last mover differs, so X is to move in one position and O in the other. The keys still
    // match because a stone move does not mix in SideKey.
    EXPECT_EQ(positionKey(*b), positionKey(*a));
    undoMove(*a, t);
    undoMove(*a, s);
    EXPECT_EQ(positionKey(*a), 0u);
}

TEST(Hashing, UndoRestoresKeyAfterLongSequence) {
    auto pos = newPosition(20, 20);
    // This starts with the empty board's key, so it stays one entry longer than the list of
    // squares.
    std::vector<std::uint64_t> keys{positionKey(*pos)};
    std::vector<Square> squares;
    for (int i = 0; i < 60; ++i) {
        // Steps 0 to 19 visit each column once, and i / 20 moves the next rounds up a row, so all
        // 60 squares differ: i = 1, 21 and 41 give (7, 13), (7, 14) and (7, 15).
        const Square sq = makeSquare((i * 7) % 20, (i * 13 + i / 20) % 20);
        if (!isEmptySquare(*pos, sq)) continue;
        makeMove(*pos, makeMoveWord(sq, i % 3 == 0 ? Color::X : Color::O));
        squares.push_back(sq);
        keys.push_back(positionKey(*pos));
    }
    while (!squares.empty()) {
        // Dropping the newest key first leaves the key from before the move about to be undone at
        // the back.
        keys.pop_back();
        undoMove(*pos, squares.back());
        squares.pop_back();
        ASSERT_EQ(positionKey(*pos), keys.back());
    }
}

TEST(MakeMove, RecordsStoneHistoryAndSideToMove) {
    auto pos = newPosition(15, 15);
    makeMove(*pos, moveX(7, 7));
    EXPECT_EQ(pos->xToMove, 0);
    // A second X move in a row tells apart a side derived from the mover's colour and one that is
    // merely toggled, which would read 1 here.
    makeMove(*pos, moveX(8, 8));
    EXPECT_EQ(pos->xToMove, 0) << "the side to move follows the mover's colour";
    makeMove(*pos, moveO(1, 2));
    EXPECT_EQ(pos->xToMove, 1);
    EXPECT_EQ(pos->stoneCount, 3u);
    EXPECT_EQ(pos->nodeCount, 3u);
    EXPECT_EQ(historyMove(*pos, 0), moveX(7, 7));
    EXPECT_EQ(historyMove(*pos, 2), moveO(1, 2));
    EXPECT_EQ(cellAt(*pos, makeSquare(7, 7)), kColorBitsX);
    EXPECT_EQ(cellAt(*pos, makeSquare(1, 2)), kColorBitsO);
    EXPECT_FALSE(isEmptySquare(*pos, makeSquare(8, 8)));

    undoMove(*pos, makeSquare(1, 2));
    EXPECT_EQ(pos->xToMove, 0);
    EXPECT_EQ(pos->stoneCount, 2u);
    EXPECT_EQ(pos->nodeCount, 3u) << "undo does not count nodes back";
    EXPECT_TRUE(isEmptySquare(*pos, makeSquare(1, 2)));
    EXPECT_EQ(cellAt(*pos, makeSquare(1, 2)), 0u);
}

TEST(MakeMove, ThreatEntryBitsAboveColourAreIgnored) {
    auto plain = newPosition(15, 15);
    auto tagged = newPosition(15, 15);
    // The fields start at bits 12, 14, 25 and 27 without overlapping, as 0x5A5 takes 11 bits and
    // ends at bit 24. Square and colour lie below bit 12 and stay untouched.
    const Move extra = (2u << 12) | (0x5A5u << 14) | (3u << 25) | (9u << 27);
    for (Move m : {moveX(7, 7), moveO(6, 8), moveX(0, 14)}) {
        makeMove(*plain, m);
        makeMove(*tagged, m | extra);
        EXPECT_EQ(positionKey(*tagged), positionKey(*plain));
        // History must hold the stripped word, so comparing it with a plain move works however the
        // move was generated.
        EXPECT_EQ(historyMove(*tagged, tagged->stoneCount - 1), m);
        EXPECT_EQ(cellAt(*tagged, moveSquare(m)), moveColorBits(m));
    }
    // The mask keeps bits 10 to 13, which here leaves 0x2000. Undo gets 0x200E instead of 14 and
    // has to reduce it to the square before touching the board.
    undoMove(*tagged, moveSquare(moveX(0, 14)) | static_cast<Square>(extra & 0x3C00));
    EXPECT_TRUE(isEmptySquare(*tagged, makeSquare(0, 14)));
}

TEST(NullMove, TogglesSideAndKeyAndPairsBack) {
    auto pos = newPosition(15, 15);
    makeMove(*pos, moveX(7, 7));
    const std::uint64_t key = positionKey(*pos);
    makeNullMove(*pos);
    EXPECT_EQ(positionKey(*pos), key ^ SideKey);
    EXPECT_EQ(pos->xToMove, 1);
    // XOR with the same SideKey twice cancels out, so the key returns although two more states are
    // on the stack.
    makeNullMove(*pos);
    EXPECT_EQ(positionKey(*pos), key);
    EXPECT_EQ(pos->nodeCount, 1u);
    undoNullMove(*pos);
    undoNullMove(*pos);
    EXPECT_EQ(positionKey(*pos), key);
    EXPECT_EQ(pos->xToMove, 0);
    // Each null move took a state of its own, and both must be popped to return to the one the
    // stone move made.
    EXPECT_EQ(pos->current, 1u);
}

TEST(KeyOnlyMove, UndoChangesOnlyTheNodeCount) {
    auto pos = newPosition(15, 15);
    makeMove(*pos, moveX(7, 7));
    // Key and side to move advance at once, while the stone stays off the board until the move is
    // completed.
    makeMoveKeyOnly(*pos, moveO(7, 8));
    EXPECT_EQ(positionKey(*pos), ZobristTable[1024 + makeSquare(7, 7)] ^ ZobristTable[makeSquare(7, 8)]);
    EXPECT_EQ(pos->xToMove, 1);
    EXPECT_TRUE(isEmptySquare(*pos, makeSquare(7, 8)));
    // Undo has to notice that the stone was not placed: removing one anyway would lower stoneCount
    // to 0 and disturb an empty square.
    undoMove(*pos, makeSquare(7, 8));
    EXPECT_EQ(pos->nodeCount, 2u);
    EXPECT_EQ(pos->stoneCount, 1u);
    EXPECT_EQ(pos->current, 1u);
    EXPECT_EQ(pos->xToMove, 0);
    EXPECT_EQ(positionKey(*pos), ZobristTable[1024 + makeSquare(7, 7)]);
}

TEST(KeyOnlyMove, CompletingPlaysTheMove) {
    auto pos = newPosition(15, 15);
    makeMoveKeyOnly(*pos, moveX(7, 7));
    completePendingMove(*pos);
    EXPECT_EQ(currentState(*pos).pendingMove, 0u);
    EXPECT_EQ(cellAt(*pos, makeSquare(7, 7)), kColorBitsX);
    EXPECT_EQ(pos->stoneCount, 1u);
    EXPECT_EQ(pos->xToMove, 0);
    // The cleared pendingMove is what makes a repeated call harmless; without it the same stone
    // would be played twice.
    completePendingMove(*pos);
    EXPECT_EQ(pos->stoneCount, 1u) << "completing a complete state does nothing";
    undoMove(*pos, makeSquare(7, 7));
    EXPECT_TRUE(isEmptySquare(*pos, makeSquare(7, 7)));
    EXPECT_EQ(positionKey(*pos), 0u);
}

TEST(StateStack, FullBoardLeavesRoomForSearchPlies) {
    auto pos = newPosition(20, 20);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) makeMove(*pos, makeMoveWord(makeSquare(x, y), (x + y) % 2 ? Color::O : Color::X));
    // Null moves take up a state each without needing an empty square, so they can stand in for
    // search plies on a full board.
    for (int i = 0; i < kMaxSearchPly; ++i) makeNullMove(*pos);
    // State 0 is the empty board, so 400 stones and kMaxSearchPly null moves end exactly on the
    // last slot: the capacity is 401 + kMaxSearchPly.
    EXPECT_EQ(pos->current, static_cast<std::uint32_t>(kStateCapacity - 1));
    for (int i = 0; i < kMaxSearchPly; ++i) undoNullMove(*pos);
    EXPECT_EQ(pos->stoneCount, 400u);
}

TEST(Neighbourhood, StoneMarksBoxAndDistanceThreeLines) {
    auto pos = newPosition(15, 15);
    makeMove(*pos, moveX(7, 7));
    const PlyState& state = currentState(*pos);
    int marked = 0;
    for (std::uint32_t row : state.nearMask) marked += std::popcount(row);
    // The 5x5 box without its centre gives 24 squares, and the eight directions add one square
    // each at distance three.
    EXPECT_EQ(marked, 32);
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            const bool inBox = std::abs(dx) <= 2 && std::abs(dy) <= 2 && (dx || dy);
            const bool straight = dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy);
            // At distance three just the straight lines count: (3, 0) and (3, 3) are marked, (3,
            // 1) is not.
            const bool onLine = (std::abs(dx) == 3 || std::abs(dy) == 3) && straight;
            EXPECT_EQ(isNear(state, makeSquare(7 + dx, 7 + dy)), inBox || onLine) << dx << "," << dy;
        }
}

TEST(Neighbourhood, CornerStoneNeedsNoClipping) {
    auto pos = newPosition(15, 15);
    makeMove(*pos, moveO(0, 0));
    const PlyState& state = currentState(*pos);
    EXPECT_EQ(state.nearMask[0], 73u);  // column -3: rows -3, 0, 3
    // Column 0 is 119 = 1110111 in binary: bit 0 is row -3, and the gap at bit 3 is the stone's
    // own square. The margin of three on the low side lets a corner stone write its whole pattern.
    EXPECT_EQ(state.nearMask[kNearMaskOffset], 119u);
    EXPECT_TRUE(isNear(state, makeSquare(3, 3)));
    EXPECT_TRUE(isNear(state, makeSquare(2, 1)));
    EXPECT_FALSE(isNear(state, makeSquare(3, 1)));
    undoMove(*pos, makeSquare(0, 0));
    for (std::uint32_t row : currentState(*pos).nearMask) EXPECT_EQ(row, 0u);
}

TEST(CopyPosition, ReplaysMovesAndPreparesRootKey) {
    auto source = newPosition(17, 12);
    source->blackColor = kColorBitsO;
    source->evaluationBias = 30;
    for (Move m : {moveO(8, 6), moveX(8, 7), moveO(9, 7)}) makeMove(*source, m);
    // This sets the bit of (0, 0), which is more than three squares from every stone. Replaying
    // the moves cannot produce it, so finding it in the target shows that the mask itself was
    // carried over.
    currentState(*source).nearMask[kNearMaskOffset] |= 1u << kNearMaskOffset;  // widened by the protocol
    // The target starts with another size and a stone of its own, so anything the copy fails to
    // reset shows up below.
    auto target = newPosition(15, 15);
    makeMove(*target, moveX(1, 1));

    copyPosition(*target, *source);
    EXPECT_EQ(target->width, 17u);
    EXPECT_EQ(target->height, 12u);
    EXPECT_EQ(target->blackColor, kColorBitsO);
    EXPECT_EQ(target->evaluationBias, 0) << "a new root has no bias yet";
    EXPECT_EQ(target->stoneCount, 3u);
    EXPECT_TRUE(isEmptySquare(*target, makeSquare(1, 1)));
    EXPECT_EQ(target->xToMove, 1);
    EXPECT_EQ(positionKey(*target), positionKey(*source)) << "X to move: no side key";
    EXPECT_TRUE(isNear(currentState(*target), makeSquare(0, 0)));
    EXPECT_EQ(currentState(*target).evalSum, 0);

    // With an X stone last, O is to move, and the copied root's key then includes SideKey, which
    // the source's key lacks after plain moves.
    makeMove(*source, moveX(10, 7));
    copyPosition(*target, *source);
    EXPECT_EQ(target->xToMove, 0);
    EXPECT_EQ(positionKey(*target), positionKey(*source) ^ SideKey);
}

// A rule change in mid-game gives the position that the same moves make
// under the new rule, with the side to move and the game's settings kept.
TEST(ChangeRule, ReplaysTheStonesUnderTheNewRule) {
    // X has 3..6 and 8 on row 7: filling 7 makes six, a five only in freestyle.
    const Move moves[] = {moveX(3, 7), moveO(3, 8), moveX(4, 7), moveO(4, 8), moveX(5, 7),
                          moveO(5, 8), moveX(6, 7), moveO(9, 9), moveX(8, 7)};
    auto pos = newPosition(15, 15);
    for (Move m : moves) makeMove(*pos, m);
    // The settings are changed after the stones are down, so a rule change that rebuilds the
    // position must save and restore them.
    pos->blackColor = kColorBitsO;
    currentState(*pos).nearMask[kNearMaskOffset] |= 1u << kNearMaskOffset;  // widened by the protocol
    const Square six = makeSquare(7, 7);
    EXPECT_EQ(cellClassOf(*pos, six, Color::X), ClassNone);

    // The second pass starts from the result of the first, so classes left over from Freestyle
    // would show up under ExactFive.
    for (Rule rule : {Rule::Freestyle, Rule::ExactFive}) {
        const std::uint64_t key = positionKey(*pos);
        changeRule(*pos, rule);
        auto fresh = newPosition(15, 15, rule);
        for (Move m : moves) makeMove(*fresh, m);
        EXPECT_EQ(pos->rule, rule);
        EXPECT_EQ(pos->stoneCount, std::size(moves));
        // The key depends on the stones and not on the rule. O is to move here, yet no SideKey is
        // added, unlike in a position made by copyPosition.
        EXPECT_EQ(positionKey(*pos), key);
        EXPECT_EQ(pos->xToMove, 0);
        EXPECT_EQ(pos->blackColor, kColorBitsO);
        EXPECT_TRUE(isNear(currentState(*pos), makeSquare(0, 0)));
        // Comparing the whole array, and not just the square at (7, 7), catches stale classes
        // anywhere on the board.
        EXPECT_TRUE(std::equal(std::begin(pos->cellClass), std::end(pos->cellClass), std::begin(fresh->cellClass)));
        EXPECT_EQ(currentState(*pos).evalSum, currentState(*fresh).evalSum);
        // A stone at (7, 7) joins 3..6 and 8 into a row of six, which counts as a five under
        // Freestyle and as nothing under ExactFive.
        EXPECT_EQ(cellClassOf(*pos, six, Color::X), rule == Rule::Freestyle ? ClassFive : ClassNone);
    }
}

}  // namespace
}  // namespace morrow
