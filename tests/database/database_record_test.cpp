/*
 * Checks the byte layout of a record and the rules for canonicalising, comparing and merging
 * records, mostly against bytes written out by hand. Records come either from buildKey() with a
 * list of moves or from rawRecord() with literal bytes, including malformed ones. The key tests
 * come first: of the mirrored and turned images of a position, the smallest in key order stands
 * for the whole group. The value tests then cover reading a result, overwriting it and choosing
 * between two records of one key. The tests share no state.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

#include "database/database_record.h"
#include "database_test_util.h"

namespace morrow {
namespace {

using test::Bytes;
using test::rawRecord;
using test::valueBytes;

// The colour follows from the index, since the size is read before the push: cells 0, 2 and 4 are
// X, cells 1, 3 and 5 are O. The worked example below thus has X on (7, 7) and (8, 8) and O on (7,
// 8).
std::vector<Move> movesAt(std::initializer_list<std::pair<int, int>> cells) {
    std::vector<Move> moves;
    for (auto [x, y] : cells) moves.push_back(makeMoveWord(makeSquare(x, y), moves.size() % 2 == 0 ? Color::X : Color::O));
    return moves;
}

// Copies the key bytes out, so the result stays valid when the record is a temporary, as in
// keyOf(buildKey(...)).
Bytes keyOf(const DatabaseRecord& record) {
    const auto key = recordKey(record);
    return Bytes(key.begin(), key.end());
}

// ---------------------------------------------------------------- keys

TEST(DatabaseKey, WorkedExampleOnFifteenBoard) {
    const DatabaseRecord record = buildKey(movesAt({{7, 7}, {7, 8}, {8, 8}}), 15, 15);
    // In order: the key length 3 + 2 * 3 = 9 as a little-endian u16, a leading 0x01, width and
    // height 15, X's stones (6, 6) and (7, 7), O's stone (6, 7), then the value length 5 and five
    // zero bytes. The image takes (x, y) to (14 - y, 14 - x), so (7, 8) becomes (6, 7) and (8, 8)
    // becomes (6, 6).
    const Bytes expected = {0x09, 0x00, 0x01, 0x0F, 0x0F, 0x06, 0x06, 0x07, 0x07,
                            0x06, 0x07, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(record.bytes, expected);

    // The images of the position under the eight symmetries (t = 0 ... 7),
    // each group sorted; the fifth comes first in key order.
    const std::array<Bytes, 8> candidates = {{
        {0x01, 0x0F, 0x0F, 0x07, 0x07, 0x08, 0x08, 0x07, 0x08},
        {0x01, 0x0F, 0x0F, 0x06, 0x08, 0x07, 0x07, 0x07, 0x08},
        {0x01, 0x0F, 0x0F, 0x07, 0x07, 0x08, 0x06, 0x07, 0x06},
        {0x01, 0x0F, 0x0F, 0x07, 0x07, 0x08, 0x08, 0x08, 0x07},
        {0x01, 0x0F, 0x0F, 0x06, 0x06, 0x07, 0x07, 0x06, 0x07},
        {0x01, 0x0F, 0x0F, 0x06, 0x06, 0x07, 0x07, 0x07, 0x06},
        {0x01, 0x0F, 0x0F, 0x06, 0x08, 0x07, 0x07, 0x06, 0x07},
        {0x01, 0x0F, 0x0F, 0x07, 0x07, 0x08, 0x06, 0x08, 0x07},
    }};
    const DatabaseRecord chosen = rawRecord(candidates[4], Bytes(5, 0));
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        DatabaseRecord candidate = rawRecord(candidates[t], Bytes(5, 0));
        if (t != 4) {
            EXPECT_TRUE(keyBefore(chosen, candidate));
        }
        canonicalise(candidate);
        EXPECT_EQ(candidate.bytes, expected);
    }
}

TEST(DatabaseKey, EmptyBoardAndSingleStone) {
    const DatabaseRecord empty = buildKey({}, 15, 12);
    EXPECT_EQ(empty.bytes, (Bytes{0x03, 0x00, 0x01, 15, 12, 0x05, 0x00, 0, 0, 0, 0, 0}));
    EXPECT_EQ(readResult(empty), DatabaseResult{});

    // One stone in a corner of a 20 x 10 board: its four images are the four
    // corners, (0, 0) comes first.
    const DatabaseRecord corner = buildKey(movesAt({{19, 9}}), 20, 10);
    // Mirroring both axes takes (19, 9) to (19 - 19, 9 - 9) = (0, 0). One stone adds two bytes to
    // the three leading ones.
    EXPECT_EQ(recordKeyLength(corner), 5u);
    EXPECT_EQ(keyOf(corner), (Bytes{0x01, 20, 10, 0, 0}));
}

// Maps (x, y) on a width x height board to its image.
using Symmetry = std::function<std::pair<int, int>(int, int)>;

// The symmetries of a board, generated from a quarter turn and a mirror on a
// square board, from the two mirrors on a rectangular one.
std::vector<Symmetry> boardSymmetries(int width, int height) {
    const Symmetry mirrorX = [=](int x, int y) { return std::pair{width - 1 - x, y}; };
    const Symmetry mirrorY = [=](int x, int y) { return std::pair{x, height - 1 - y}; };
    std::vector<Symmetry> result;
    // A quarter turn of a rectangular board would swap width and height, so four images remain:
    // unchanged, mirrored in x, in y and in both.
    if (width != height) {
        result = {[](int x, int y) { return std::pair{x, y}; }, mirrorX, mirrorY};
        result.push_back([=](int x, int y) { auto [a, b] = mirrorX(x, y); return mirrorY(a, b); });
        return result;
    }
    // Needs width == height. On a 15 x 15 board it takes the corner (0, 0) to (14, 0), then to
    // (14, 14), (0, 14) and back to the start.
    const Symmetry quarterTurn = [=](int x, int y) { return std::pair{width - 1 - y, x}; };
    Symmetry turn = [](int x, int y) { return std::pair{x, y}; };
    for (int k = 0; k < 4; ++k) {
        result.push_back(turn);
        // Captures a copy of the turn reached so far, because turn is replaced on the next line
        // and this lambda outlives the function.
        result.push_back([=](int x, int y) { auto [a, b] = mirrorX(x, y); return turn(a, b); });
        turn = [=](int x, int y) { auto [a, b] = turn(x, y); return quarterTurn(a, b); };
    }
    return result;
}

// The largest stone count, 24, still fits the 25 squares of the 5 x 5 board. randomMoves() needs
// at least as many squares as stones, so a larger count would need larger boards.
TEST(DatabaseKey, MirrorImagesShareOneKey) {
    struct Board { int width, height; std::size_t images; };
    const Board boards[] = {{15, 15, 8}, {20, 20, 8}, {5, 5, 8}, {20, 12, 4}, {7, 15, 4}};
    std::mt19937 rng(11);
    for (const Board& board : boards) {
        const auto symmetries = boardSymmetries(board.width, board.height);
        ASSERT_EQ(symmetries.size(), board.images);
        for (int stones : {1, 2, 3, 6, 15, 24}) {
            SCOPED_TRACE(::testing::Message() << board.width << "x" << board.height << ", " << stones << " stones");
            const std::vector<Move> moves = test::randomMoves(rng, stones, board.width, board.height);
            const DatabaseRecord original = buildKey(moves, board.width, board.height);
            for (const Symmetry& symmetry : symmetries) {
                std::vector<Move> image;
                for (Move m : moves) {
                    auto [x, y] = symmetry(squareX(moveSquare(m)), squareY(moveSquare(m)));
                    image.push_back(makeMoveWord(makeSquare(x, y), moveColor(m)));
                }
                EXPECT_EQ(buildKey(image, board.width, board.height).bytes, original.bytes);
            }
        }
    }
}

TEST(DatabaseKey, RectangularBoardDoesNotSwapAxes) {
    // On a 15 x 20 board the stones (1, 2) and (2, 1) are not images of each
    // other; on a square board they are.
    EXPECT_NE(keyOf(buildKey(movesAt({{1, 2}}), 15, 20)), keyOf(buildKey(movesAt({{2, 1}}), 15, 20)));
    // A square board also has the diagonal mirror, which takes (2, 1) to (1, 2), the smallest
    // image of both stones.
    EXPECT_EQ(keyOf(buildKey(movesAt({{1, 2}}), 15, 15)), keyOf(buildKey(movesAt({{2, 1}}), 15, 15)));
}

TEST(DatabaseKey, MoveOrderMattersOnlyThroughWhoPlayedTheStone) {
    const std::vector<Move> played = movesAt({{7, 7}, {8, 8}, {6, 9}, {9, 6}, {5, 5}, {3, 11}});
    const Bytes key = keyOf(buildKey(played, 15, 15));
    // Each player's stones in another order.
    const std::vector<Move> reordered = {played[4], played[5], played[0], played[1], played[2], played[3]};
    EXPECT_EQ(keyOf(buildKey(reordered, 15, 15)), key);
    // One stone of each player exchanged: another position.
    const std::vector<Move> exchanged = {played[1], played[0], played[2], played[3], played[4], played[5]};
    // The move words still carry their old colours here; what changed is that (8, 8) now stands at
    // index 0 and (7, 7) at index 1. The keys can differ only if buildKey() takes the player from
    // the place in the list.
    EXPECT_NE(keyOf(buildKey(exchanged, 15, 15)), key);
}

TEST(DatabaseKey, OddShapedKeysAreLeftAlone) {
    // Well-formed keys are 3 + 2n bytes long. These have 0, 1, 2, 4 and 6 bytes, so they either
    // lack a full board size or end in half a stone.
    const Bytes keys[] = {{}, {0x01}, {0x01, 15}, {0x01, 15, 15, 9}, {0x01, 15, 15, 9, 9, 1}};
    for (const Bytes& key : keys) {
        DatabaseRecord record = rawRecord(key, valueBytes(kLabelScore, 3, 4));
        const Bytes before = record.bytes;
        canonicalise(record);
        EXPECT_EQ(record.bytes, before) << "key length " << key.size();
    }
}

TEST(DatabaseKey, OffBoardStonesCanonicaliseWithoutFault) {
    // A hand-made key may hold stones beyond the board (and a zero width);
    // the result is some fixed image of the stones, the same every time.
    DatabaseRecord record = rawRecord({0x01, 0, 15, 200, 31, 255, 255, 3, 40}, Bytes(5, 0));
    canonicalise(record);
    DatabaseRecord again = record;
    canonicalise(again);
    EXPECT_EQ(again.bytes, record.bytes);
    EXPECT_EQ(recordKeyLength(record), 9u);
}

TEST(DatabaseKey, KeyOrder) {
    // The flag is the expected keyBefore(a, b). Equal keys give false, as the strict ordering of
    // the standard algorithms requires.
    struct Case { Bytes a, b; bool before; };
    const Case cases[] = {
        {{0x01, 15, 15}, {0x01, 15, 15, 0, 0}, true},         // fewer stones first
        {{0x01, 15, 15, 9, 9}, {0x01, 15, 15}, false},
        {{0x01, 15, 15, 0, 1}, {0x01, 15, 15, 1, 0}, true},   // byte by byte
        {{0x01, 15, 15, 0x7F, 0}, {0x01, 15, 15, 0x80, 0}, true},  // unsigned bytes
        {{0x01, 15, 15, 0x80, 0}, {0x01, 15, 15, 0x7F, 0}, false},
        {{0x01, 15, 15, 3, 3}, {0x01, 15, 15, 3, 3}, false},  // equal keys
        {{0x01, 20, 20}, {0x02, 5, 5}, true},
    };
    // Read as signed, 0x80 would be -128 and come before 0x7F, which is 127; the two cases with
    // these bytes would then flip.
    for (const Case& c : cases) {
        // The values differ on purpose: only the key counts.
        EXPECT_EQ(keyBefore(rawRecord(c.a, valueBytes(kLabelWin, 9, 9)), rawRecord(c.b, {})), c.before)
            << ::testing::PrintToString(c.a) << " vs " << ::testing::PrintToString(c.b);
    }
    EXPECT_TRUE(sameKey(rawRecord({0x01, 15, 15, 3, 3}, {}), rawRecord({0x01, 15, 15, 3, 3}, {7})));
    EXPECT_FALSE(sameKey(rawRecord({0x01, 15, 15, 3, 3}, {}), rawRecord({0x01, 15, 15, 3, 4}, {})));
    EXPECT_FALSE(sameKey(rawRecord({0x01, 15, 15}, {}), rawRecord({0x01, 15, 15, 0, 0}, {})));
}

// ---------------------------------------------------------------- values

TEST(DatabaseValue, ShortValueSectionsReadAsLabelOnly) {
    // Value and depth count only when all five bytes are there. With four bytes, 0x10 and 0x20 are
    // ignored rather than read as 0x2010, and text after the fifth byte does not affect the
    // result.
    struct Case { Bytes value; DatabaseResult expected; };
    const Case cases[] = {
        {{}, {0, 0, 0}},
        {{kLabelWin}, {kLabelWin, 0, 0}},
        {{kLabelLoss, 0x10, 0x20, 0x30}, {kLabelLoss, 0, 0}},
        {valueBytes(kLabelScore, -1234, 17), {kLabelScore, -1234, 17}},
        {valueBytes(kLabelWin, 31990, 65535, {'a', 'b', 'c'}), {kLabelWin, 31990, 65535}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readResult(rawRecord({0x01, 15, 15}, c.value)), c.expected) << c.value.size() << " value bytes";
}

TEST(DatabaseValue, WriteResultKeepsKeyAndText) {
    DatabaseRecord record = rawRecord({0x01, 15, 15, 7, 7}, valueBytes(0, 0, 0, {'h', 'i'}));
    // Replaces the first five value bytes: -31999 becomes 0x01 0x83 and 12 becomes 0x0C 0x00. The
    // text behind them stays, so the value length remains 7.
    writeResult(record, {kLabelLoss, -31999, 12});
    EXPECT_EQ(record.bytes, test::recordBytes({0x01, 15, 15, 7, 7}, valueBytes(kLabelLoss, -31999, 12, {'h', 'i'})));
}

TEST(DatabaseValue, ChooseRecordRules) {
    // The rules apply in order, and the stored record wins ties. The magnitude of -32768 does not
    // fit in an i16, so it has to be compared in a wider type. Depth is unsigned: read as signed,
    // 0x8000 would be -32768 and lose to 0x7FFF.
    struct Case { const char* name; Bytes stored, fresh; bool keepFresh; };
    const Case cases[] = {
        // Rule 1: a stored proven result yields only to a larger proven one.
        {"proven, larger proven", valueBytes(kLabelWin, 31000, 3), valueBytes(kLabelWin, 31500, 1), true},
        {"proven, smaller proven", valueBytes(kLabelWin, 31500, 3), valueBytes(kLabelLoss, -31000, 9), false},
        {"proven, equal magnitude", valueBytes(kLabelWin, 31000, 3), valueBytes(kLabelLoss, -31000, 9), false},
        {"proven, larger opposite sign", valueBytes(kLabelLoss, -31000, 3), valueBytes(kLabelWin, 31001, 1), true},
        {"magnitude of -32768 is 32768", valueBytes(kLabelWin, -32768, 3), valueBytes(kLabelWin, 32767, 1), false},
        {"proven, deeper plain", valueBytes(kLabelLoss, 20, 3), valueBytes(kLabelScore, 400, 60), false},
        {"proven, no result", valueBytes(kLabelWin, 20, 3), valueBytes(kLabelNone, 0, 0), false},
        {"proven, empty value", valueBytes(kLabelWin, 20, 3), {}, false},
        {"short proven reads value 0", {kLabelWin}, valueBytes(kLabelWin, 1, 0), true},
        // Rule 2: a proven new result beats anything unproven.
        {"plain, proven", valueBytes(kLabelScore, 500, 40), valueBytes(kLabelLoss, -5, 1), true},
        {"empty, short proven", {}, {kLabelWin}, true},
        // Rule 3: otherwise the deeper search, the stored one on a tie.
        {"plain, deeper plain", valueBytes(kLabelScore, 10, 6), valueBytes(kLabelScore, -10, 7), true},
        {"plain, equal depth", valueBytes(kLabelScore, 10, 6), valueBytes(kLabelScore, -10, 6), false},
        {"plain, shallower", valueBytes(kLabelScore, 10, 6), valueBytes(kLabelScore, -10, 5), false},
        {"depth compared unsigned", valueBytes(kLabelScore, 10, 0x7FFF), valueBytes(kLabelScore, 0, 0x8000), true},
        {"fresh key, plain depth 1", Bytes(5, 0), valueBytes(kLabelScore, 0, 1), true},
        {"plain depth 0, empty value", valueBytes(kLabelScore, 4, 0), {}, false},
    };
    const Bytes key = {0x01, 15, 15, 7, 7};
    for (const Case& c : cases) {
        const DatabaseRecord stored = rawRecord(key, c.stored);
        const DatabaseRecord fresh = rawRecord(key, c.fresh);
        // Addresses are compared because chooseRecord() returns a reference to one of its
        // arguments, not a merged copy.
        EXPECT_EQ(&chooseRecord(stored, fresh), c.keepFresh ? &fresh : &stored) << c.name;
    }
}

}  // namespace
}  // namespace morrow
