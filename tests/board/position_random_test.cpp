// Long random walks of make, undo, null and key-only moves on many board
// sizes. After every step the incremental state is checked against values
// computed afresh from the stones on the board, and against a position built
// by replaying the same stones from scratch; every undo is checked against a
// snapshot taken before the move it takes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/board_tables.h"
#include "board/cell_class.h"
#include "board/position.h"
#include "harness/renju_rule.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

// The update mask leaves a neighbour alone when its code only moves between
// Nothing and Overline: neither reaches a class, a list or the evaluation.
int comparableCode(int code) { return code == Overline ? Nothing : code; }

// Relies on the numeric order of the codes: a code above Overline gets a threat-list entry, while
// Overline itself does not.
bool listed(int code) { return code > Overline; }

// What a slot must agree on: both codes (Overline read as Nothing) and, for
// listed codes, the info an entry is built from.
::testing::AssertionResult sameClassification(const PatternEntry& actual, const PatternEntry& expected) {
    for (int side : {0, 1}) {
        if (comparableCode(actual.code[side]) != comparableCode(expected.code[side]))
            return ::testing::AssertionFailure()
                   << "side " << side << " code " << int(actual.code[side]) << " expected " << int(expected.code[side]);
        // The codes already agree here, so a listed expected code means the actual one is listed
        // too. For unlisted codes the info may differ, because no entry is built from it.
        if (listed(expected.code[side]) && actual.info[side] != expected.info[side])
            return ::testing::AssertionFailure()
                   << "side " << side << " info " << actual.info[side] << " expected " << expected.info[side];
    }
    return ::testing::AssertionSuccess();
}

// Walks x in the outer loop and y in the inner one. Snapshot depends on this fixed order, because
// it compares two such walks element by element.
std::vector<Square> boardSquares(const Position& pos) {
    std::vector<Square> squares;
    for (std::uint32_t x = 0; x < pos.width; ++x)
        for (std::uint32_t y = 0; y < pos.height; ++y) squares.push_back(makeSquare(int(x), int(y)));
    return squares;
}

// The window of a square in one direction, read straight from the board.
Window boardWindow(const Position& pos, Square sq, int d) {
    const int dx[kDirectionCount] = {1, 0, 1, 1};
    const int dy[kDirectionCount] = {0, 1, -1, 1};
    Window w = 0;
    // Cell kWindowCentre is the square itself and the others step away from it both ways. In
    // direction 2, for the square (4, 4), the cell just after the centre is (5, 3).
    for (int k = 0; k < kWindowCells; ++k) {
        const int x = squareX(sq) + (k - kWindowCentre) * dx[d];
        const int y = squareY(sq) + (k - kWindowCentre) * dy[d];
        // A cell off the board keeps Wall, so the window of an edge square is still complete.
        Color c = Color::Wall;
        if (x >= 0 && y >= 0 && x < int(pos.width) && y < int(pos.height))
            c = static_cast<Color>(pos.boardCells[makeSquare(x, y)] >> 10);
        w = withWindowCell(w, k, c);
    }
    return w;
}

// The order of a threat list depends on the moves made and taken back, so lists with different
// histories can only be compared after sorting.
std::vector<Move> sortedEntries(const ThreatList& list) {
    std::vector<Move> entries(list.entries, list.entries + list.count);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// X's class goes in the low byte and O's in the high byte: class 3 for X and 5 for O give 0x0503.
std::uint16_t classWordOf(const PatternEntry slots[kDirectionCount]) {
    return static_cast<std::uint16_t>(cellClassOfSlots(slots, Color::X) | (cellClassOfSlots(slots, Color::O) << 8));
}

// The board as the literal renju rule reads it (players 1 X, 2 O).
harness::renju::Grid gridOf(const Position& pos) {
    harness::renju::Grid grid{};
    for (Square sq : boardSquares(pos)) grid[squareX(sq)][squareY(sq)] = static_cast<int>(pos.boardCells[sq] >> 10);
    return grid;
}

// Under renju black's class on an empty square is the rule's answer where
// its codes hold two fours or two threes: forbidden, or the class of the
// codes with each three that is no real three read as a closed three.
std::uint16_t renjuClassWord(const Position& pos, harness::renju::Judge& judge, Square sq,
                             const PatternEntry fresh[kDirectionCount], std::uint16_t word) {
    const Color black = moveColor(pos.blackColor);
    const int side = sideIndex(black);
    std::uint8_t codes[kDirectionCount];
    int fours = 0, threes = 0;
    bool settled = false;
    for (int d = 0; d < kDirectionCount; ++d) {
        codes[d] = fresh[d].code[side];
        // Each direction adds at most one to either count. FourWithThree counts as a four and not
        // as a three.
        fours += codes[d] == Four || codes[d] == FourWithThree || codes[d] == OpenFour;
        threes += codes[d] == OpenThree || codes[d] == SplitOpenThree;
        // One such code in any direction decides the class without the judge, however many fours
        // or threes the other directions hold.
        settled |= codes[d] == Five || codes[d] == ForbiddenOverline || codes[d] == ForbiddenDoubleFour;
    }
    if (settled || (fours < 2 && threes < 2)) return word;
    // Stands if the judge forbids the square; otherwise the class is worked out again from the
    // corrected codes.
    int cls = ClassForbidden;
    // For a square the judge allows, two open threes of which one is not real become one open and
    // one closed three before classifyCodes sees them.
    if (!judge.isForbidden(squareX(sq), squareY(sq))) {
        for (int d = 0; d < kDirectionCount; ++d)
            if ((codes[d] == OpenThree || codes[d] == SplitOpenThree) && !judge.shapesAt(squareX(sq), squareY(sq), d).three)
                codes[d] = ClosedThree;
        cls = classifyCodes(codes);
    }
    // Replaces black's byte only. With O as black, side is 1, so word 0x0503 and cls 9 give 0x0903
    // and X's class stays as it was.
    return static_cast<std::uint16_t>((word & ~(0xFF << (8 * side))) | (cls << (8 * side)));
}

// Checks everything that can be derived from the stones alone. `state` is the
// last complete state (below a pending key-only state, if any).
void expectFreshState(const Position& pos, const PlyState& state) {
    // A failed ASSERT leaves only this function, so callers have to wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    const std::vector<Square> squares = boardSquares(pos);
    harness::renju::Grid grid = gridOf(pos);
    // The side index plus one gives the judge's player number, 1 for X and 2 for O, matching the
    // values in the grid.
    harness::renju::Judge judge(grid, int(pos.width), int(pos.height), sideIndex(moveColor(pos.blackColor)) + 1);
    std::vector<Move> expectedLists[2];
    std::uint32_t near[kNearMaskRows] = {};
    int stones = 0;
    for (Square sq : squares) {
        const std::uint32_t cell = pos.boardCells[sq];
        // The cell must hold the bare colour bits. This also catches extra bits of a move word
        // leaking onto the board.
        ASSERT_TRUE(cell == 0 || cell == kColorBitsX || cell == kColorBitsO);
        ASSERT_EQ(isEmptySquare(pos, sq), cell == 0) << "square " << sq;
        if (cell != 0) {
            ++stones;
            for (int dx = -3; dx <= 3; ++dx)
                for (int dy = -3; dy <= 3; ++dy) {
                    // The box is the 5x5 block around the stone and the line part adds the eight
                    // squares at distance 3 along rows, columns and diagonals. An offset of (3, 1)
                    // is in neither. The stone's own square is left out, though another stone
                    // nearby may still mark it.
                    const bool box = std::abs(dx) <= 2 && std::abs(dy) <= 2 && (dx || dy);
                    const bool line = (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy)) && (dx || dy);
                    // Rows and bits are shifted by 3 so that stones at the edge need no clipping:
                    // a stone at (0, 0) reaches row 0, bit 0 at its offset (-3, -3).
                    if (box || line) near[squareX(sq) + dx + 3] |= 1u << (squareY(sq) + dy + 3);
                }
            // Slots and class are compared with fresh values on empty squares only; a stone
            // contributes just to the near mask and the stone count.
            continue;
        }
        PatternEntry fresh[kDirectionCount];
        for (int d = 0; d < kDirectionCount; ++d) {
            // The tables depend on both the rule and the colour that plays black, so the lookup
            // takes both from the position.
            fresh[d] = lookupPattern(patternTablesFor(pos.rule, moveColor(pos.blackColor)), boardWindow(pos, sq, d));
            ASSERT_TRUE(sameClassification(pos.patternSlots[sq][d], fresh[d])) << "square " << sq << " direction " << d;
        }
        std::uint16_t classes = classWordOf(fresh);
        // Only renju needs the judge. Under the other rules the class follows from the codes
        // alone.
        if (pos.rule == Rule::Renju) classes = renjuClassWord(pos, judge, sq, fresh, classes);
        ASSERT_EQ(pos.cellClass[sq], classes) << "square " << sq;
        for (int d = 0; d < kDirectionCount; ++d)
            for (int side : {0, 1})
                if (listed(fresh[d].code[side])) {
                    // Rebuilds the entry bit by bit: square below bit 10, colour in bits 10 and
                    // 11, direction from bit 12, and the low 13 bits of info from bit 14. For X,
                    // direction 2 and info 5 this is the square plus 0x400, 0x2000 and 0x14000.
                    const Move colour = side == 0 ? kColorBitsX : kColorBitsO;
                    expectedLists[side].push_back(Move(sq) | colour | Move(d) << 12 |
                                                  Move(fresh[d].info[side] & 0x1FFF) << 14);
                }
    }
    ASSERT_EQ(pos.stoneCount, std::uint64_t(stones));
    ASSERT_EQ(0, std::memcmp(state.nearMask, near, sizeof near));

    for (int side : {0, 1}) {
        std::sort(expectedLists[side].begin(), expectedLists[side].end());
        ASSERT_EQ(sortedEntries(state.threats[side]), expectedLists[side]) << "side " << side;
        std::uint16_t counts[kCellClassCount] = {};
        // Counts the stored class of every square, occupied ones included, so classCount has to
        // account for whatever class a square with a stone holds.
        for (Square sq : squares) ++counts[(pos.cellClass[sq] >> (8 * side)) & 0xFF];
        bool four = false;
        for (int c = 0; c < kCellClassCount; ++c) {
            ASSERT_EQ(state.classCount[side][c], counts[c]) << "side " << side << " class " << c;
            // The flag must be 1 exactly when at least one square has one of these five classes
            // for the side.
            four |= counts[c] != 0 && (c == ClassFour || c == ClassFourPlus || c == ClassFourThree ||
                                       c == ClassWinningFour || c == ClassFive);
        }
        ASSERT_EQ(state.hasFour[side], four ? 1 : 0) << "side " << side;
    }

    for (int d = 0; d < kDirectionCount; ++d)
        for (Square sq : squares) {
            // Checks that the map from square to line agrees with the line's own cells: following
            // the reference must lead back to the same square.
            const LineRef ref = pos.squareLines[sq][d];
            const LineRecord& line = pos.lines[ref.line];
            ASSERT_EQ(moveSquare(line.cells[ref.position].xMove), sq);
            // A line code has two bits per cell and starts with kWindowCentre cells of margin, so
            // the cell at position 0 sits at bit 2 * kWindowCentre.
            const std::uint64_t cell = (line.code >> (2 * (ref.position + kWindowCentre))) & 3;
            ASSERT_EQ(cell, pos.boardCells[sq] >> 10) << "line code of square " << sq << " direction " << d;
        }
}

// Checks the incremental state against a position built by replaying the
// same stones in the same order.
void expectSameAsReplay(const Position& pos, const PlyState& state, Position& replay, std::uint64_t keyExtra) {
    // The replay position is reused for each check. Rule, size and black's colour are all set
    // before the first stone, since the classification of every move depends on them.
    replay.rule = pos.rule;
    resetPosition(replay, int(pos.width), int(pos.height));
    setBlackColor(replay, pos.blackColor);
    // Null moves and a pending key-only move add nothing to stoneCount, so only stones really on
    // the board are replayed. Colours need not alternate.
    for (std::uint64_t i = 0; i < pos.stoneCount; ++i) makeMove(replay, pos.moveHistory[i]);
    const PlyState& expected = currentState(replay);
    // The replay makes no null moves, so their contribution is taken out of the walked key before
    // comparing.
    ASSERT_EQ(state.key ^ keyExtra, expected.key);
    ASSERT_EQ(state.evalSum, expected.evalSum);
    ASSERT_EQ(0, std::memcmp(state.nearMask, expected.nearMask, sizeof expected.nearMask));
    ASSERT_EQ(0, std::memcmp(state.classCount, expected.classCount, sizeof expected.classCount));
    ASSERT_EQ(0, std::memcmp(state.hasFour, expected.hasFour, sizeof expected.hasFour));
    for (int side : {0, 1}) ASSERT_EQ(sortedEntries(state.threats[side]), sortedEntries(expected.threats[side]));
    // Unlike the check against fresh values, this one also covers the slots and classes of
    // occupied squares.
    for (Square sq : boardSquares(pos)) {
        ASSERT_EQ(pos.cellClass[sq], replay.cellClass[sq]) << "square " << sq;
        for (int d = 0; d < kDirectionCount; ++d)
            ASSERT_TRUE(sameClassification(pos.patternSlots[sq][d], replay.patternSlots[sq][d]))
                << "square " << sq << " direction " << d;
    }
}

// What make / undo must give back exactly.
struct Snapshot {
    std::vector<std::uint32_t> board;
    std::vector<std::uint32_t> emptyRows;
    std::vector<std::uint64_t> lineCodes;
    std::vector<std::uint16_t> classes;
    std::vector<PatternEntry> slots;
    std::uint64_t stoneCount;
    std::uint8_t xToMove;
    std::uint32_t current;
    // Kept as raw bytes, so comparing two blocks also covers rows and counters that no other check
    // looks at singly.
    std::vector<std::uint8_t> block;  // nearMask .. hasFour, then the key
    std::vector<Move> lists[2];

    explicit Snapshot(const Position& pos) : stoneCount(pos.stoneCount), xToMove(pos.xToMove), current(pos.current) {
        for (Square sq : boardSquares(pos)) {
            board.push_back(pos.boardCells[sq]);
            classes.push_back(pos.cellClass[sq]);
            slots.insert(slots.end(), pos.patternSlots[sq], pos.patternSlots[sq] + kDirectionCount);
        }
        emptyRows.assign(pos.emptyRows, pos.emptyRows + pos.width);
        for (const LineRecord& line : pos.lines) lineCodes.push_back(line.code);
        const PlyState& state = currentState(pos);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&state);
        // Depends on the member order of PlyState: whatever lies from its start through key is
        // compared, and whatever follows key is not.
        block.assign(bytes, bytes + offsetof(PlyState, key) + sizeof state.key);
        // Copies only the entries below count, and unsorted, so an undo has to bring back the
        // order of the list as well as its contents.
        for (int side : {0, 1})
            lists[side].assign(state.threats[side].entries, state.threats[side].entries + state.threats[side].count);
    }

    // A full move sets the side to move from its colour and every undo
    // toggles it, so after moves of the side not to move it need not come back.
    void expectRestoredIn(const Position& pos, std::uint8_t expectedXToMove) const {
        // Takes a second snapshot the same way as the first, so both sides of each comparison are
        // collected in the same order.
        const Snapshot now(pos);
        ASSERT_EQ(now.board, board);
        ASSERT_EQ(now.emptyRows, emptyRows);
        ASSERT_EQ(now.lineCodes, lineCodes);
        ASSERT_EQ(now.classes, classes);
        ASSERT_EQ(now.stoneCount, stoneCount);
        ASSERT_EQ(now.xToMove, expectedXToMove);
        ASSERT_EQ(now.current, current);
        ASSERT_EQ(now.block, block) << "near mask, counters, flags, evalSum or key";
        ASSERT_EQ(now.lists[0], lists[0]) << "X list, in order";
        ASSERT_EQ(now.lists[1], lists[1]) << "O list, in order";
        // Slots are not compared byte for byte, because a make and undo may leave Overline where
        // Nothing stood, or the reverse.
        for (std::size_t k = 0; k < slots.size(); ++k) ASSERT_TRUE(sameClassification(now.slots[k], slots[k])) << k;
    }
};

enum class Step { Stone, Null, KeyOnly };

// One push of the walk. The pending flag is set only between a key-only push and its completion,
// and only the top of the stack can have it, since step() settles it before pushing again. The
// step stays KeyOnly after completion.
struct Pushed {
    Step step;
    Move move;
    bool pending;
    Snapshot before;
};

// The chances are drawn one after another, so each applies only if the earlier ones did not. With
// undo 0.30, nulls 0.05 and keyOnly 0.15, a step from a non-empty stack on a board with room is a
// null move in 3.5% of cases and a key-only move in about 10%.
struct WalkStyle {
    double undo;   // chance of taking back the last push
    double nulls;  // chance of a null move
    double keyOnly;
    double xShare;  // chance that a stone is X's, when not following the side to move
};

// Drives one position through random pushes and undos, with stack_ mirroring the pushes still in
// force. After each step check() compares the position with fresh values and with a replay.
class RandomWalk {
public:
    RandomWalk(int width, int height, Rule rule, Color black, std::uint32_t seed)
        : pos_(test::newPosition(width, height, rule)), replay_(std::make_unique<Position>()), rng_(seed) {
        // setBlackColor takes a move word, so square 0 serves only to carry the colour.
        setBlackColor(*pos_, makeMoveWord(0, black));
    }

    void run(int steps) {
        static constexpr WalkStyle kStyles[] = {
            {0.30, 0.05, 0.15, 0.5}, {0.45, 0.08, 0.20, 0.5}, {0.20, 0.03, 0.10, 0.8}, {0.35, 0.10, 0.25, 0.3}};
        WalkStyle style = kStyles[0];
        for (int i = 0; i < steps; ++i) {
            // Also true at step 0, so the first style is drawn at random too and a new one follows
            // every 150 steps.
            if (i % 150 == 0) style = kStyles[std::uniform_int_distribution<int>(0, 3)(rng_)];
            ASSERT_NO_FATAL_FAILURE(step(style)) << "step " << i;
            ASSERT_NO_FATAL_FAILURE(check()) << "step " << i;
        }
        // Unwinds the walk to the empty board, so every push is undone and checked at some point,
        // including one still pending when the steps ran out.
        while (!stack_.empty()) {
            ASSERT_NO_FATAL_FAILURE(takeBack());
            ASSERT_NO_FATAL_FAILURE(check());
        }
    }

private:
    double chance() { return std::uniform_real_distribution<double>(0, 1)(rng_); }

    void step(const WalkStyle& style) {
        // A pending key-only move has to be completed or taken back before anything else is
        // pushed, because check() expects the last complete state directly below it.
        if (!stack_.empty() && stack_.back().pending) {
            if (chance() < 0.6) {
                completePendingMove(*pos_);
                stack_.back().pending = false;
            } else {
                takeBack();
            }
            return;
        }
        const bool full = pos_->stoneCount == std::uint64_t(pos_->width) * pos_->height;
        const bool deep = pos_->current + 1 >= std::uint32_t(kStateCapacity);
        // An undo is forced when no further state fits and made likelier on a full board: with an
        // undo chance of 0.30 it becomes 0.65 there. An empty stack has nothing to take back.
        if (!stack_.empty() && (deep || chance() < style.undo || (full && chance() < 0.5))) {
            takeBack();
            return;
        }
        if (deep) return;
        // Has to be taken before the push, as it is what the matching undo is compared with.
        Snapshot before(*pos_);
        // A full board leaves only the null move, since randomMove() needs at least one empty
        // square to choose from.
        if (full || chance() < style.nulls) {
            makeNullMove(*pos_);
            stack_.push_back({Step::Null, kNoMove, false, std::move(before)});
            return;
        }
        const Move move = randomMove(style);
        if (chance() < style.keyOnly) {
            makeMoveKeyOnly(*pos_, move);
            stack_.push_back({Step::KeyOnly, move, true, std::move(before)});
        } else {
            makeMove(*pos_, move);
            stack_.push_back({Step::Stone, move, false, std::move(before)});
        }
    }

    Move randomMove(const WalkStyle& style) {
        std::vector<Square> empty;
        for (Square sq : boardSquares(*pos_))
            if (isEmptySquare(*pos_, sq)) empty.push_back(sq);
        // The list must not be empty, or size() - 1 would wrap around. The caller ensures this by
        // never asking on a full board.
        const Square sq = empty[std::uniform_int_distribution<std::size_t>(0, empty.size() - 1)(rng_)];
        Color c = pos_->xToMove ? Color::X : Color::O;
        // Breaks the alternation of colours in part of the moves. With xShare 0.8, X is placed in
        // 92% of cases when X is to move and in 32% when O is.
        if (chance() < 0.4) c = chance() < style.xShare ? Color::X : Color::O;
        // Threat-list entries carry extra bits that a move must ignore.
        const Move extra = chance() < 0.2 ? Move(rng_() & 0x7FFFF000u) & ~Move(0xC00) : 0;
        // The extra bits lie in 12 to 30, where a list entry holds direction and info, so square
        // and colour are left as makeMoveWord set them.
        return makeMoveWord(sq, c) | extra;
    }

    void takeBack() {
        Pushed& top = stack_.back();
        // Read before the undo, since the undo toggles the side to move.
        const std::uint8_t expectedXToMove = pos_->xToMove ^ 1;
        // A key-only move is taken back by undoMove whether or not it was completed, so both cases
        // must restore the same snapshot.
        if (top.step == Step::Null)
            undoNullMove(*pos_);
        else
            undoMove(*pos_, moveSquare(top.move));
        // On failure this returns before the pop, so the stack still holds the push whose undo
        // went wrong.
        ASSERT_NO_FATAL_FAILURE(top.before.expectRestoredIn(*pos_, expectedXToMove));
        stack_.pop_back();
    }

    void check() {
        // Every null move still on the stack toggles SideKey in the key, so two of them cancel out
        // and an odd number leaves one SideKey.
        std::uint64_t keyExtra = 0;
        for (const Pushed& p : stack_)
            if (p.step == Step::Null) keyExtra ^= SideKey;
        const bool pending = !stack_.empty() && stack_.back().pending;
        if (pending) {
            const Move move = stack_.back().move;
            // While a move is pending, its state must already have the key with the stone added,
            // although the board still shows the square as empty.
            ASSERT_EQ(positionKey(*pos_), pos_->states[pos_->current - 1].key ^ stoneKey(move));
            ASSERT_TRUE(isEmptySquare(*pos_, moveSquare(move)));
        }
        // Under a pending move the complete state is one below the top; the board, lines and slots
        // still belong to that one.
        const PlyState& state = pos_->states[pos_->current - (pending ? 1 : 0)];
        ASSERT_NO_FATAL_FAILURE(expectFreshState(*pos_, state));
        ASSERT_NO_FATAL_FAILURE(expectSameAsReplay(*pos_, state, *replay_, keyExtra));
    }

    std::unique_ptr<Position> pos_;
    std::unique_ptr<Position> replay_;
    std::mt19937 rng_;
    std::vector<Pushed> stack_;
};

// Walks are cut from 1200 to 400 steps when the variable is exactly "1". The null test comes
// first, because a string cannot be built from an unset variable.
int walkSteps() {
    const char* sanitized = std::getenv("MORROW_SANITIZED");
    return sanitized != nullptr && std::string(sanitized) == "1" ? 400 : 1200;
}

// Black defaults to X, so only the rows where O plays black need to name a colour.
struct WalkBoard {
    int width;
    int height;
    Rule rule;
    Color black = Color::X;
};

std::string ruleName(Rule rule) {
    switch (rule) {
        case Rule::Freestyle: return "Freestyle";
        case Rule::Renju: return "Renju";
        case Rule::Caro: return "Caro";
        default: return "ExactFive";
    }
}

class PositionRandomWalk : public ::testing::TestWithParam<WalkBoard> {};

TEST_P(PositionRandomWalk, IncrementalStateMatchesRecomputation) {
    const WalkBoard board = GetParam();
    // Mixes rule and black's colour into the seed, so that boards of equal size do not repeat the
    // same walk. The two 15x15 renju rows differ by 31.
    const std::uint32_t ruleSeed = 7919 * static_cast<std::uint32_t>(board.rule) + 31 * (board.black == Color::O);
    RandomWalk walk(board.width, board.height, board.rule, board.black,
                    std::uint32_t(board.width * 97 + board.height) + ruleSeed);
    walk.run(walkSteps());
}

// Freestyle walks on the board shapes where long runs are most common;
// renju walks with either colour as black; caro on the shapes where fives
// meet the edge most.
INSTANTIATE_TEST_SUITE_P(BoardSizes, PositionRandomWalk,
                         ::testing::Values(WalkBoard{5, 5, Rule::ExactFive}, WalkBoard{6, 6, Rule::ExactFive},
                                           WalkBoard{5, 20, Rule::ExactFive}, WalkBoard{20, 5, Rule::ExactFive},
                                           WalkBoard{7, 11, Rule::ExactFive}, WalkBoard{9, 9, Rule::ExactFive},
                                           WalkBoard{12, 8, Rule::ExactFive}, WalkBoard{15, 15, Rule::ExactFive},
                                           WalkBoard{13, 19, Rule::ExactFive}, WalkBoard{20, 20, Rule::ExactFive},
                                           WalkBoard{6, 6, Rule::Freestyle}, WalkBoard{5, 20, Rule::Freestyle},
                                           WalkBoard{20, 5, Rule::Freestyle}, WalkBoard{9, 9, Rule::Freestyle},
                                           WalkBoard{15, 15, Rule::Freestyle}, WalkBoard{20, 20, Rule::Freestyle},
                                           WalkBoard{6, 6, Rule::Renju}, WalkBoard{9, 9, Rule::Renju, Color::O},
                                           WalkBoard{15, 15, Rule::Renju}, WalkBoard{15, 15, Rule::Renju, Color::O},
                                           WalkBoard{20, 20, Rule::Renju}, WalkBoard{20, 5, Rule::Renju, Color::O},
                                           WalkBoard{5, 5, Rule::Caro}, WalkBoard{6, 6, Rule::Caro},
                                           WalkBoard{5, 20, Rule::Caro}, WalkBoard{20, 5, Rule::Caro},
                                           WalkBoard{9, 9, Rule::Caro}, WalkBoard{15, 15, Rule::Caro},
                                           WalkBoard{20, 20, Rule::Caro}),
                         [](const auto& paramInfo) {
                             // GoogleTest needs unique parameter names, so the suffix tells
                             // Renju15x15 from Renju15x15BlackO.
                             return ruleName(paramInfo.param.rule) + std::to_string(paramInfo.param.width) + "x" +
                                    std::to_string(paramInfo.param.height) +
                                    (paramInfo.param.rule == Rule::Renju && paramInfo.param.black == Color::O ? "BlackO"
                                                                                                              : "");
                         });

}  // namespace
}  // namespace morrow
