// Renju's forbidden points: a table of shapes, each clause of the rule with
// a control that flips the answer, judged by the literal reading of the rule
// and by the position's incremental classes; then random games on 15 x 15
// and 20 x 20 boards comparing the two at every empty point after every move
// and every undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "board/evaluation.h"
#include "board/forbidden_points.h"
#include "board/position.h"
#include "board/threat_generators.h"
#include "harness/renju_rule.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

using harness::renju::Grid;
using harness::renju::Judge;

// Grid values name the renju role, not the engine's colour: X or O may play black, and 0 is an
// empty cell.
constexpr int kBlack = 1;
constexpr int kWhite = 2;

// Rows y = 0.. of cells x = 0..: 'B' black, 'W' white, '*' the point asked
// about, anything else empty.
struct ShapeCase {
    const char* name;
    std::vector<std::string> rows;
    bool forbidden;
};

struct Diagram {
    Grid cells{};
    // Stays -1 until a '*' is read, which lets a test catch a diagram that asks about no point.
    int px = -1, py = -1;
};

// Rows are indexed by y first and the grid by x first. Rows may be short or left out, because the
// grid starts zeroed and whatever is not drawn stays empty.
Diagram readDiagram(const std::vector<std::string>& rows) {
    Diagram d;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            const char c = rows[y][x];
            if (c == 'B') d.cells[x][y] = kBlack;
            if (c == 'W') d.cells[x][y] = kWhite;
            // The asked point gets coordinates but no stone, since the question is what black's
            // move there would make.
            if (c == '*') d.px = x, d.py = y;
        }
    return d;
}

// The diagram on a 15 x 15 renju board where the given colour has black.
std::unique_ptr<Position> renjuPosition(const Grid& cells, int size, Color black) {
    auto pos = test::newPosition(size, size, Rule::Renju);
    // Black is named while the board is still empty, so the stones that follow are classed with
    // the right colour under the rule.
    setBlackColor(*pos, makeMoveWord(0, black));
    // Stones go down in scan order with their colours given, not by turns, so callers that care
    // who moves must set the side to move afterwards.
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            if (cells[x][y] != 0)
                makeMove(*pos, makeMoveWord(makeSquare(x, y), cells[x][y] == kBlack ? black : oppositeColor(black)));
    return pos;
}

// In the first shape the point is (7,7): it joins (5,7) and (6,7) in the row and (7,5) and (7,6)
// in the column, two open threes. The control adds W at (8,7), which closes the row and leaves one
// three. In B.B*B.B the stones on 4, 6, 8 and 10 with the point on 7 make two fours in one line,
// completed at 5 (4..8) and at 9 (6..10). In the false three, (4,7) and (8,7) would each join a
// column into six.
const ShapeCase kShapes[] = {
    {"double three", {"", "", "", "", "", ".......B", ".......B", ".....BB*"}, true},
    {"double three, one three blocked", {"", "", "", "", "", ".......B", ".......B", ".....BB*W"}, false},
    {"four-three", {"", "", "", "", "", ".......B", ".......B", "...WBBB*"}, false},
    {"four-three with a second three", {"", "", "", "", "", ".....B.B", "......BB", "...WBBB*"}, true},
    {"double four in two lines", {"", "", "", ".......W", ".......B", ".......B", ".......B", "...WBBB*"}, true},
    {"one four, the other blocked", {"", "", "", ".......W", ".......B", ".......B", ".......B", "...WBBB*W"}, false},
    {"double four in one line, B.B*B.B", {"", "", "", "", "", "", "", "....B.B*B.B"}, true},
    {"one four in the line, B.B*B.W", {"", "", "", "", "", "", "", "....B.B*B.W"}, false},
    {"double four in one line, BB.*B.BB", {"", "", "", "", "", "", "", "...BB.*B.BB"}, true},
    {"one four in the line, BB.*B.WB", {"", "", "", "", "", "", "", "...BB.*B.WB"}, false},
    {"overline", {"", "", "", "", "", "", "", "....BBB*BB"}, true},
    {"exactly five", {"", "", "", "", "", "", "", ".....BB*BB"}, false},
    {"five with an overline in another line",
     {"", "", "", "", ".......B", ".......B", ".......B", "...BBBB*", ".......B", ".......B"},
     false},
    {"the overline without the five",
     {"", "", "", "", ".......B", ".......B", ".......B", "...WBBB*", ".......B", ".......B"},
     true},
    // Both straight-four points of the row's three would make overlines.
    {"false three: its straight-four points are forbidden",
     {"", "", "", "", "....B...B", "....B..BB", "....B..BB", ".....BB*", "....B...B", "....B...B"},
     false},
    {"the same three made real", {"", "", "", "", "....B...B", "....B..BB", "....B..BB", ".....BB*", "....B...B"},
     true},
    {"three against the edge", {"", "", "", "", "", "..B", "..B", "BB*"}, false},
    {"the same three off the edge", {"", "", "", "", "", "...B", "...B", ".BB*"}, true},
};

TEST(ForbiddenShapes, LiteralRuleAndPositionAgreeOnEveryShape) {
    for (const ShapeCase& c : kShapes) {
        Diagram d = readDiagram(c.rows);
        // Without this stop a missing '*' would pass -1 as a coordinate to the judge and to
        // makeSquare.
        ASSERT_GE(d.px, 0) << c.name;
        EXPECT_EQ(Judge(d.cells, 15, 15, kBlack).isForbidden(d.px, d.py), c.forbidden) << c.name << ", literal rule";
        // The literal judge knows just black and white, so one answer serves both runs; the
        // position is tried with X and with O as black.
        for (Color black : {Color::X, Color::O}) {
            const auto pos = renjuPosition(d.cells, 15, black);
            const Square sq = makeSquare(d.px, d.py);
            EXPECT_EQ(isForbiddenPoint(*pos, sq, black), c.forbidden)
                << c.name << ", black " << (black == Color::X ? "X" : "O") << ", class " << cellClassOf(*pos, sq, black);
            // White is never forbidden.
            EXPECT_NE(cellClassOf(*pos, sq, oppositeColor(black)), ClassForbidden) << c.name;
        }
    }
}

// The same shapes in white's stones forbid nothing.
TEST(ForbiddenShapes, WhiteHasNoForbiddenPoints) {
    for (const ShapeCase& c : kShapes) {
        Diagram d = readDiagram(c.rows);
        // Exchanges the two roles in place and leaves empty cells at 0.
        for (auto& column : d.cells)
            for (int& cell : column) cell = cell == kBlack ? kWhite : cell == kWhite ? kBlack : 0;
        const auto pos = renjuPosition(d.cells, 15, Color::X);
        // O is white here. The count covers the whole board, so a forbidden class on any square
        // would show, not just one on the asked point.
        EXPECT_EQ(currentState(*pos).classCount[sideIndex(Color::O)][ClassForbidden], 0) << c.name;
    }
}

// Under the other rules no point is ever forbidden.
TEST(ForbiddenShapes, OtherRulesForbidNothing) {
    for (Rule rule : {Rule::ExactFive, Rule::Freestyle}) {
        for (const ShapeCase& c : kShapes) {
            const Diagram d = readDiagram(c.rows);
            // Built directly, as renjuPosition is fixed to the renju rule; black's stones go to X.
            auto pos = test::newPosition(15, 15, rule);
            for (int x = 0; x < 15; ++x)
                for (int y = 0; y < 15; ++y)
                    if (d.cells[x][y] != 0)
                        makeMove(*pos, makeMoveWord(makeSquare(x, y), d.cells[x][y] == kBlack ? Color::X : Color::O));
            EXPECT_EQ(currentState(*pos).classCount[0][ClassForbidden], 0) << c.name;
        }
    }
}

// White's four whose only completion is a double three of black: black has
// no move that stops the five, and the quick test sees white's win. Without
// one stone of the double three black blocks as usual.
TEST(ForbiddenDefence, BlackCannotBlockOnAForbiddenPoint) {
    // White's stones fill 3..6 of row 7 and black holds 2, so the one five square is (7,7). In the
    // first case black's stone there also makes threes in column 7 and on the diagonal (5,5),
    // (6,6), (7,7), which forbids it. Without (5,5) the diagonal three is gone and the block is
    // allowed.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        bool forbidden;
    } cases[] = {
        {"the block is a double three", {"", "", "", "", "", ".....B.B", "......BB", "..BWWWW*"}, true},
        {"the block is a single three", {"", "", "", "", "", ".......B", "......BB", "..BWWWW*"}, false},
    };
    for (const auto& c : cases) {
        Diagram d = readDiagram(c.rows);
        ASSERT_EQ(Judge(d.cells, 15, 15, kBlack).isForbidden(d.px, d.py), c.forbidden) << c.name;
        for (Color black : {Color::X, Color::O}) {
            auto pos = renjuPosition(d.cells, 15, black);
            // The scan that placed the stones left the turn wherever it fell, and both the
            // generator and quickResult answer for the side to move.
            setSideToMove(*pos, black);
            std::vector<ScoredMove> moves(kMaxForcingMoves);
            // The generator writes into the caller's buffer and returns the end of what it wrote,
            // so the difference is the number of moves.
            const auto count = genForcing(*pos, moves.data()) - moves.data();
            const Square block = makeSquare(d.px, d.py);
            if (c.forbidden) {
                EXPECT_EQ(count, 0) << c.name;
                // The same result as against an open four: the mover loses because no legal move
                // stops the five.
                EXPECT_EQ(quickResult(*pos), -3) << c.name;
            } else {
                // Fatal on failure, because moves[0] holds a generated move only when the count is
                // above 0.
                ASSERT_GT(count, 0) << c.name;
                EXPECT_EQ(moveSquare(moves[0].move), block) << c.name;
                EXPECT_NE(quickResult(*pos), -3) << c.name;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Random games: black's stones near the others and twice as many of them, so
// that threes and fours, and forbidden points, are common.
// ---------------------------------------------------------------------------

class RenjuPlayout {
public:
    // The seed fixes every later choice, so a failing game can be replayed exactly.
    RenjuPlayout(int size, Color black, std::uint32_t seed)
        : size_(size), black_(black), pos_(test::newPosition(size, size, Rule::Renju)), rng_(seed) {
        setBlackColor(*pos_, makeMoveWord(0, black));
    }

    // Forbidden points met over the game, counted at every comparison.
    long forbiddenSeen() const { return forbiddenSeen_; }

    // Each step takes back the last stone with a chance of one in four, or else plays a new one,
    // and then compares the whole board. Undo is therefore checked in the middle of a game and not
    // just at its end.
    void run(int moves) {
        for (int i = 0; i < moves; ++i) {
            if (!stack_.empty() && chance() < 0.25) {
                undoMove(*pos_, stack_.back());
                // The grid cell is cleared before the pop, while the stack still names the square.
                grid_[squareX(stack_.back())][squareY(stack_.back())] = 0;
                stack_.pop_back();
            } else if (!play()) {
                // play fails when no empty square is left, and the game ends there.
                break;
            }
            // A fatal assertion leaves only the function it is in; this wrapper passes the failure
            // on and stops the game at its first mismatch.
            ASSERT_NO_FATAL_FAILURE(compareEveryEmptyPoint()) << "after step " << i;
        }
    }

private:
    double chance() { return std::uniform_real_distribution<double>(0, 1)(rng_); }

    // Puts one stone on the position, the grid and the stack together. The three must stay in
    // step, since the judge reads the grid and undo reads the stack.
    bool play() {
        std::vector<Square> near, empty;
        for (int x = 0; x < size_; ++x)
            for (int y = 0; y < size_; ++y) {
                if (grid_[x][y] != 0) continue;
                const Square sq = makeSquare(x, y);
                empty.push_back(sq);
                if (isNear(currentState(*pos_), sq)) near.push_back(sq);
            }
        if (empty.empty()) return false;
        // With no square near a stone, as at the start, any empty square will do. Otherwise one
        // move in ten still goes anywhere, so that shapes also arise away from the main cluster.
        const std::vector<Square>& from = near.empty() || chance() < 0.1 ? empty : near;
        // The distribution includes its upper bound, hence size - 1; from is not empty, as a full
        // board has already returned.
        const Square sq = from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
        // Colours are drawn independently and do not alternate: about 65 black stones to 35 white.
        const bool blackStone = chance() < 0.65;
        makeMove(*pos_, makeMoveWord(sq, blackStone ? black_ : oppositeColor(black_)));
        grid_[squareX(sq)][squareY(sq)] = blackStone ? kBlack : kWhite;
        stack_.push_back(sq);
        return true;
    }

    void compareEveryEmptyPoint() {
        // Built afresh for each comparison from the grid as it stands after the latest move or
        // undo.
        Judge judge(grid_, size_, size_, kBlack);
        for (int x = 0; x < size_; ++x)
            for (int y = 0; y < size_; ++y) {
                if (grid_[x][y] != 0) continue;
                const Square sq = makeSquare(x, y);
                const bool forbidden = judge.isForbidden(x, y);
                ASSERT_EQ(isForbiddenPoint(*pos_, sq, black_), forbidden)
                    << "point " << x << "," << y << " with " << stack_.size() << " stones";
                // Adds 1 for a forbidden point and 0 otherwise. A point that stays forbidden over
                // several steps is counted at each of them.
                forbiddenSeen_ += forbidden;
                ASSERT_NE(cellClassOf(*pos_, sq, oppositeColor(black_)), ClassForbidden);
            }
        ASSERT_NO_FATAL_FAILURE(expectNoForbiddenMoveGenerated());
    }

    // Black to move: none of the generators offers a forbidden point.
    void expectNoForbiddenMoveGenerated() {
        // The turn is lent to black for the generators and put back below, so that the game goes
        // on from the position it had.
        const Color mover = sideToMove(*pos_);
        setSideToMove(*pos_, black_);
        std::vector<ScoredMove> moves(kMaxForcingMoves);
        using Generator = ScoredMove* (*)(const Position&, ScoredMove*);
        for (Generator generate : {Generator{genForcing}, Generator{genAttacks}, Generator{genQuiet}}) {
            // The end pointer marks the last move written by this generator; what lies beyond it
            // may be left from the one before.
            const ScoredMove* end = generate(*pos_, moves.data());
            for (const ScoredMove* m = moves.data(); m != end; ++m)
                ASSERT_FALSE(isForbiddenPoint(*pos_, moveSquare(m->move), black_))
                    << squareX(moveSquare(m->move)) << "," << squareY(moveSquare(m->move));
        }
        setSideToMove(*pos_, mover);
    }

    int size_;
    Color black_;
    std::unique_ptr<Position> pos_;
    std::mt19937 rng_;
    // The plain record of the stones in roles, kept apart from the position so that the judge does
    // not depend on the code being tested.
    Grid grid_{};
    std::vector<Square> stack_;
    long forbiddenSeen_ = 0;
};

// Setting the variable to any value shortens the games. With three plays to each undo, a step adds
// about half a stone on average, so 400 steps come to roughly 200 stones and 120 steps to roughly
// 60.
int playoutMoves() { return std::getenv("MORROW_SANITIZED") ? 120 : 400; }

struct PlayoutBoard {
    int size;
    Color black;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in PlayoutBoard's namespace.
// Without it a failing parameter would be shown as raw bytes.
void PrintTo(const PlayoutBoard& board, std::ostream* os) {
    *os << board.size << "x" << board.size << ", black " << (board.black == Color::X ? "X" : "O");
}

class RenjuPlayouts : public ::testing::TestWithParam<PlayoutBoard> {};

TEST_P(RenjuPlayouts, ForbiddenPointsMatchTheLiteralRuleAfterEveryMoveAndUndo) {
    const PlayoutBoard board = GetParam();
    long forbiddenSeen = 0;
    for (std::uint32_t game = 0; game < 3; ++game) {
        // Each board, colour and game gets its own seed: size 15, O as black and game 2 give 15000
        // + 20 + 1 = 15021.
        RenjuPlayout playout(board.size, board.black, 1000 * board.size + 10 * game + (board.black == Color::O));
        ASSERT_NO_FATAL_FAILURE(playout.run(playoutMoves())) << "game " << game;
        forbiddenSeen += playout.forbiddenSeen();
    }
    // The games must reach the rule at all.
    EXPECT_GT(forbiddenSeen, 100);
    std::printf("[ renju    ] %ld forbidden points compared\n", forbiddenSeen);
}

INSTANTIATE_TEST_SUITE_P(Boards, RenjuPlayouts,
                         ::testing::Values(PlayoutBoard{15, Color::X}, PlayoutBoard{15, Color::O},
                                           PlayoutBoard{20, Color::X}, PlayoutBoard{20, Color::O}),
                         [](const auto& paramInfo) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the form is 15x15BlackX and not the text that PrintTo
                             // writes.
                             return std::to_string(paramInfo.param.size) + "x" + std::to_string(paramInfo.param.size) +
                                    "Black" + (paramInfo.param.black == Color::X ? "X" : "O");
                         });

}  // namespace
}  // namespace morrow
