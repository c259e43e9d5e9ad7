#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/board_tables.h"
#include "board/pattern_table.h"
#include "harness/referee_board.h"
#include "harness/renju_rule.h"
#include "support/line_window.h"

namespace morrow {
namespace {

using test::windowFromText;

using Cells = std::array<Color, kWindowCells>;

// Unpacks a window into one Color per cell, cell 0 first, for the plain code that looks at cells
// one at a time.
Cells cellsOf(Window w) {
    Cells cells{};
    for (int k = 0; k < kWindowCells; ++k) cells[k] = windowCell(w, k);
    return cells;
}

// Writes a window with the signs the worked cases use, so one from a failure message can be pasted
// into them.
std::string textOf(Window w) {
    std::string s;
    for (Color c : cellsOf(w)) s += c == Color::X ? 'x' : c == Color::O ? 'o' : c == Color::Wall ? '#' : '.';
    return s;
}

// ---------------------------------------------------------------------------
// A deliberately plain second classifier: the pattern strings matched cell by
// cell against the window, and the update mask counted segment by segment.
// ---------------------------------------------------------------------------

struct ListedPattern {
    PatternCode code;
    // Placed from bit 11 up in the info word, above the eleven bits kept for key cells.
    int group;
    // 'x' is an own stone and '*' the empty centre. '+' and '.' are both empty cells, but only '+'
    // is reported as a key cell.
    std::string_view shape;
};

// One entry per pattern, in the order they are tried.
constexpr ListedPattern kListedPatterns[] = {
    {Overline, 0, "xxxx*xxxx"}, {Overline, 0, "xxxx*xxx"}, {Overline, 0, "xxx*xxxx"}, {Overline, 0, "xxxx*xx"},
    {Overline, 0, "xxx*xxx"}, {Overline, 0, "xx*xxxx"}, {Overline, 0, "xxxxx*"}, {Overline, 0, "xxxx*x"},
    {Overline, 0, "xxx*xx"}, {Overline, 0, "xx*xxx"}, {Overline, 0, "x*xxxx"}, {Overline, 0, "*xxxxx"},
    {Five, 1, "xxxx*"}, {Five, 1, "xxx*x"}, {Five, 1, "xx*xx"}, {Five, 1, "x*xxx"}, {Five, 1, "*xxxx"},
    {OpenFour, 2, "xxx+*+xxx"}, {OpenFour, 2, "xx+*x+xx"}, {OpenFour, 2, "xx+x*+xx"}, {OpenFour, 2, "x+*xx+x"},
    {OpenFour, 2, "x+x*x+x"}, {OpenFour, 2, "x+xx*+x"}, {OpenFour, 2, "+xxx*+"}, {OpenFour, 2, "+xx*x+"},
    {OpenFour, 2, "+x*xx+"}, {OpenFour, 2, "+*xxx+"},
    {FourWithThree, 2, "xx..*+xxx"}, {FourWithThree, 2, "x.x.*+xxx"}, {FourWithThree, 2, "xxx+*.x.x"},
    {FourWithThree, 2, "xxx+*..xx"},
    {Four, 2, "xxx+*"}, {Four, 2, "xxx*+"}, {Four, 2, "xx+x*"}, {Four, 2, "xx*x+"}, {Four, 2, "x+xx*"},
    {Four, 2, "x*xx+"}, {Four, 2, "+xxx*"}, {Four, 2, "*xxx+"}, {Four, 2, "xx+*x"}, {Four, 2, "xx*+x"},
    {Four, 2, "x+x*x"}, {Four, 2, "x*x+x"}, {Four, 2, "+xx*x"}, {Four, 2, "*xx+x"}, {Four, 2, "x+*xx"},
    {Four, 2, "x*+xx"}, {Four, 2, "+x*xx"}, {Four, 2, "*x+xx"}, {Four, 2, "+*xxx"}, {Four, 2, "*+xxx"},
    {OpenThree, 3, ".+*xx+."}, {OpenThree, 3, ".+x*x+."}, {OpenThree, 3, ".+xx*+."}, {OpenThree, 3, "+xx*++"},
    {OpenThree, 3, "+*xx++"}, {OpenThree, 3, "++xx*+"}, {OpenThree, 3, "+x*x++"}, {OpenThree, 3, "++x*x+"},
    {OpenThree, 3, "++*xx+"},
    {SplitOpenThree, 3, "+xx+*+"}, {SplitOpenThree, 3, "+x+x*+"}, {SplitOpenThree, 3, "+x+*x+"},
    {SplitOpenThree, 3, "+x*+x+"}, {SplitOpenThree, 3, "+*x+x+"}, {SplitOpenThree, 3, "+*+xx+"},
    {DoubleClosedThree, 3, "xx.+*+.xx"}, {DoubleClosedThree, 3, "x.x+*+x.x"}, {DoubleClosedThree, 3, "x.x+*+.xx"},
    {DoubleClosedThree, 3, "xx.+*+x.x"}, {DoubleClosedThree, 3, "xx++*+xx"}, {DoubleClosedThree, 3, "xx+*++xx"},
    {ClosedThree, 3, "xx*++"}, {ClosedThree, 3, "xx+*+"}, {ClosedThree, 3, "xx++*"}, {ClosedThree, 3, "x*x++"},
    {ClosedThree, 3, "x+x*+"}, {ClosedThree, 3, "x+x+*"}, {ClosedThree, 3, "x*+x+"}, {ClosedThree, 3, "x+*x+"},
    {ClosedThree, 3, "x++x*"}, {ClosedThree, 3, "*xx++"}, {ClosedThree, 3, "+xx*+"}, {ClosedThree, 3, "+xx+*"},
    {ClosedThree, 3, "*x+x+"}, {ClosedThree, 3, "+x*x+"}, {ClosedThree, 3, "+x+x*"}, {ClosedThree, 3, "*+xx+"},
    {ClosedThree, 3, "+*xx+"}, {ClosedThree, 3, "++xx*"}, {ClosedThree, 3, "x*++x"}, {ClosedThree, 3, "x+*+x"},
    {ClosedThree, 3, "x++*x"}, {ClosedThree, 3, "*x++x"}, {ClosedThree, 3, "+x*+x"}, {ClosedThree, 3, "+x+*x"},
    {ClosedThree, 3, "*+x+x"}, {ClosedThree, 3, "+*x+x"}, {ClosedThree, 3, "++x*x"}, {ClosedThree, 3, "++*xx"},
    {ClosedThree, 3, "+*+xx"}, {ClosedThree, 3, "*++xx"},
};
// A shape lost or added by mistake changes the count and stops the build.
static_assert(std::size(kListedPatterns) == 102);

struct Classified {
    int code;
    int info;
};

// Cells outside the window count as not holding c, so callers can look past either end without a
// bounds check.
bool holds(const Cells& cells, int k, Color c) { return k >= 0 && k < kWindowCells && cells[k] == c; }

// Length of the run of P stones through the centre, counting the centre as P.
int runThroughCentre(const Cells& cells, Color p) {
    // Both ends start at the centre, which counts as p whatever it holds. In .xxxx.x.... the run
    // grows to cells 1 to 6, a length of 6.
    int from = 5, to = 5;
    while (holds(cells, from - 1, p)) --from;
    while (holds(cells, to + 1, p)) ++to;
    return to - from + 1;
}

// Classifies the centre for p in three stages: freestyle's runs of five or more, an occupied
// centre, then the listed shapes, of which the first match wins. The order decides the code:
// ..xxx...... fits both +xxx*+ and xxx*+, and gives OpenFour only because that is listed ahead of
// Four.
Classified plainClassify(const Cells& cells, Color p, Rule rule) {
    // Five or more wins: a run of five or more through the centre is a five,
    // and nothing beside a pattern can spoil it.
    if (rule == Rule::Freestyle && (cells[5] == p || cells[5] == Color::Empty) && runThroughCentre(cells, p) >= 5)
        return cells[5] == p ? Classified{ExistingFive, 0} : Classified{Five, 1 << 11};
    if (cells[5] != Color::Empty) {
        if (cells[5] == p && rule == Rule::ExactFive) {
            // Starts 1 to 5 are the rows of five that contain cell 5. In .xxxxxx.... the row from
            // 1 is flanked by cell 6 and the row from 2 by cell 1, so neither counts and the
            // centre is merely Occupied.
            for (int start = 1; start <= 5; ++start) {
                bool run = true;
                for (int k = start; k < start + 5; ++k) run = run && cells[k] == p;
                if (run && !holds(cells, start - 1, p) && !holds(cells, start + 5, p)) return {ExistingFive, 0};
            }
        }
        // 5 << 11 is 0x2800: group 5 and no key cells, the same info that Nothing gets below.
        return {Occupied, 5 << 11};
    }
    for (const ListedPattern& pattern : kListedPatterns) {
        const int star = static_cast<int>(pattern.shape.find('*'));
        // Lines the star up with cell 5. No listed shape reaches more than five cells to either
        // side of its star, so first + j stays within 0 to 10.
        const int first = 5 - star;
        const int length = static_cast<int>(pattern.shape.size());
        bool match = true;
        int keys = 0;
        for (int j = 0; j < length; ++j) {
            const char ch = pattern.shape[j];
            match = match && cells[first + j] == (ch == 'x' ? p : Color::Empty);
            if (ch == '+') keys |= 1 << (first + j);
        }
        // Under exact five an own stone touching either end of a shape spoils it. The one shape
        // with its star at 5, xxxxx*, is exempt: in xxxxx.xxxxx the other overlines fail on a
        // neighbour, and this one still gives Overline.
        if (rule == Rule::ExactFive && star <= 4) match = match && !holds(cells, first - 1, p) && !holds(cells, first + length, p);
        // For ..xxx...... the key cells are 1 and 6, 0x42, and group 2 adds 0x1000, which makes
        // 0x1042.
        if (match) return {pattern.code, (pattern.group << 11) | keys};
    }
    return {Nothing, 5 << 11};
}

// Finds the empty cells to refresh around the mover's stone at the centre, one bit per window
// cell. The window has seven segments of five cells, starting at 0 to 6; each is counted for both
// colours, and the cells of those with enough stones are marked.
int plainUpdateMask(const Cells& cells, Color mover, Rule rule) {
    Cells cleared = cells;
    // Segments are counted without the centre stone, so a lone stone finds nothing and gives mask
    // 0. The flank test below still reads cells, with the stone in place.
    cleared[5] = Color::Empty;
    int histogram[2][6] = {};
    int counts[2][7];
    bool usable[2][7];
    for (Color c : {Color::X, Color::O}) {
        const int side = c == Color::X ? 0 : 1;
        // A flank shows as two own stones five cells apart, one just outside the segment and one
        // at its far end: cells k and k + 5, or k - 1 and k + 4. The ranges of k keep these
        // indices inside the window.
        for (int k = 0; k <= 6; ++k) {
            // Under exact five an own stone beside a segment spoils its five.
            const bool flanked = rule == Rule::ExactFive &&
                                 ((k >= 1 && k <= 4 && cells[k] == c && cells[k + 5] == c) ||
                                  (k >= 2 && k <= 5 && cells[k - 1] == c && cells[k + 4] == c));
            bool eligible = true;
            int count = 0;
            for (int j = k; j < k + 5; ++j) {
                // One wall or stone of the other colour rules the segment out for c, as no five
                // can be made there.
                if (cleared[j] == oppositeColor(c) || cleared[j] == Color::Wall) eligible = false;
                if (cleared[j] == c) ++count;
            }
            // A flanked segment enters the histogram as if it were empty, which keeps it out of
            // any(), whose callers start at one stone or more.
            if (flanked) count = 0;
            if (eligible) ++histogram[side][count];
            counts[side][k] = count;
            usable[side][k] = eligible && !flanked;
        }
    }
    // True when the side has at least one eligible segment holding that many stones or more.
    const auto any = [&](int side, int from) {
        int total = 0;
        for (int n = from; n <= 5; ++n) total += histogram[side][n];
        return total > 0;
    };
    // Nothing is refreshed when no counted stone is left, or when the mover has none and the other
    // side only single ones. ...o.x..... ends in the second test: O has segments with one stone
    // but none with two, and X has only the centre.
    if (!any(0, 1) && !any(1, 1)) return 0;
    if (mover == Color::X && !any(0, 1) && histogram[1][1] > 0 && !any(1, 2)) return 0;
    if (mover == Color::O && histogram[0][1] > 0 && !any(0, 2) && !any(1, 1)) return 0;
    int marked = 0;
    for (int k = 0; k <= 6; ++k) {
        for (int side = 0; side < 2; ++side) {
            // The mover's segments count from one stone, since the new one makes two; the other
            // side's need two already. In ....xx..... the stone on 4 lies in the segments starting
            // at 0 to 4, which mark cells 0 to 8; without the occupied 4 and 5 that is 0x1CF.
            const bool own = (side == 0) == (mover == Color::X);
            if (usable[side][k] && counts[side][k] >= (own ? 1 : 2))
                for (int j = k; j < k + 5; ++j) marked |= 1 << j;
        }
    }
    int mask = 0;
    for (int k = 0; k < kWindowCells; ++k)
        if (k != 5 && (marked >> k & 1) && cells[k] == Color::Empty) mask |= 1 << k;
    return mask;
}

// Calls visit(window) for every window that can occur on a board: walls only
// as runs at either end, never at the centre. With a stride above 1 only a
// deterministic subset is visited.
template <class Visit>
void forEachBoardWindow(int stride, Visit visit) {
    // Runs on across all the wall lengths, so a stride samples the whole sequence instead of
    // starting again with each pair. A full walk makes 3 * 364 * 364 = 397,488 windows.
    long counter = 0;
    for (int leftWalls = 0; leftWalls <= 5; ++leftWalls) {
        for (int rightWalls = 0; rightWalls <= 5; ++rightWalls) {
            // With five walls on both sides one inner cell is left, the centre.
            const int inner = kWindowCells - leftWalls - rightWalls;
            int combos = 1;
            for (int i = 0; i < inner; ++i) combos *= 3;
            for (int n = 0; n < combos; ++n) {
                if (counter++ % stride != 0) continue;
                Window w = 0;
                int rest = n;
                for (int k = 0; k < kWindowCells; ++k) {
                    Color c = Color::Wall;
                    if (k >= leftWalls && k < kWindowCells - rightWalls) {
                        // Reads n as a base-3 number, one digit per inner cell, so each n gives a
                        // different filling. This needs the colours other than Wall to have the
                        // values 0, 1 and 2.
                        c = static_cast<Color>(rest % 3);
                        rest /= 3;
                    }
                    w = withWindowCell(w, k, c);
                }
                visit(w);
            }
        }
    }
}

// Under the sanitizers a deterministic sample keeps the run short.
int windowStride() { return std::getenv("MORROW_SANITIZED") ? 17 : 1; }

const PatternTables& exactFive() { return patternTablesFor(Rule::ExactFive); }
const PatternTables& freestyle() { return patternTablesFor(Rule::Freestyle); }
const PatternTables& caro() { return patternTablesFor(Rule::Caro); }

class PatternTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { initBoardTables(); }
};

// Anything but Freestyle reads ExactFive, so a third rule in the suite needs a name of its own
// here; GoogleTest wants the names to differ.
const char* ruleName(Rule rule) { return rule == Rule::Freestyle ? "Freestyle" : "ExactFive"; }

class RulePatternTableTest : public ::testing::TestWithParam<Rule> {};

// The table's codes and info for both colours against expected(cells,
// colour) on every board window.
template <class Expected>
void expectCodesOnEveryBoardWindow(const PatternTables& tables, Expected&& expected) {
    long checked = 0, failures = 0;
    forEachBoardWindow(windowStride(), [&](Window w) {
        const PatternEntry e = lookupPattern(tables, w);
        for (Color p : {Color::X, Color::O}) {
            const Classified want = expected(cellsOf(w), p);
            if ((patternCode(e, p) != want.code || patternInfo(e, p) != want.info) && ++failures <= 10)
                ADD_FAILURE() << textOf(w) << " colour " << static_cast<int>(p) << ": code " << int{patternCode(e, p)}
                              << " info " << patternInfo(e, p) << ", expected code " << want.code << " info "
                              << want.info;
        }
        ++checked;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_GT(checked, 20000);
}

TEST_P(RulePatternTableTest, CodesAndInfoAgreeWithPlainMatchingOnEveryBoardWindow) {
    const Rule rule = GetParam();
    expectCodesOnEveryBoardWindow(patternTablesFor(rule),
                                  [rule](const Cells& cells, Color p) { return plainClassify(cells, p, rule); });
}

TEST_P(RulePatternTableTest, UpdateMasksAgreeWithPlainCountingOnEveryBoardWindow) {
    const Rule rule = GetParam();
    const PatternTables& tables = patternTablesFor(rule);
    long failures = 0;
    forEachBoardWindow(windowStride(), [&](Window w) {
        const Color mover = windowCell(w, kWindowCentre);
        // The mask belongs to a stone on the centre, so a window without one has nothing to
        // compare.
        if (mover != Color::X && mover != Color::O) return;
        const int expected = plainUpdateMask(cellsOf(w), mover, rule);
        if (lookupUpdateMask(tables, w) != expected && ++failures <= 10)
            ADD_FAILURE() << textOf(w) << ": mask " << lookupUpdateMask(tables, w) << ", expected " << expected;
    });
    EXPECT_EQ(failures, 0);
}

// The rule changes what a line makes, not how good a cell is to hold.
TEST(FreestylePatternTable, PositionalWeightsAreThoseOfExactFive) {
    long failures = 0;
    forEachBoardWindow(windowStride(), [&](Window w) {
        const PatternEntry a = lookupPattern(exactFive(), w), b = lookupPattern(freestyle(), w);
        if ((a.weight[0] != b.weight[0] || a.weight[1] != b.weight[1]) && ++failures <= 10)
            ADD_FAILURE() << textOf(w);
    });
    EXPECT_EQ(failures, 0);
}

// What renju's black makes through the empty centre of a window, read by the
// literal rule on a one-row board holding the window (walls are its edges):
// 0 nothing of note, 1 a three, 2 a four, 3 a five, 4 two fours, 5 an overline.
int literalRenjuShape(const Cells& cells) {
    // Narrows to the cells between the walls. Neither loop can pass the centre, which the caller
    // has found empty.
    int left = 0, right = kWindowCells;
    while (cells[left] == Color::Wall) ++left;
    while (cells[right - 1] == Color::Wall) --right;
    harness::renju::Grid grid{};
    // Cell left becomes column 0, and the centre moves with it to kWindowCentre - left. For
    // #####.xxxx# left is 5, so the board has five columns and a stone in column 0 makes a run of
    // five, shape 3.
    for (int k = left; k < right; ++k) grid[k - left][0] = static_cast<int>(cells[k]);
    const harness::renju::LineShapes shapes =
        harness::renju::Judge(grid, right - left, 1, static_cast<int>(Color::X)).shapesAt(kWindowCentre - left, 0, 0);
    // Length comes before fours: six or more is an overline, exactly five wins, and only then do
    // two fours in the line count.
    if (shapes.run >= 6) return 5;
    if (shapes.run == 5) return 3;
    if (shapes.fours >= 2) return 4;
    return shapes.fours == 1 ? 2 : shapes.three ? 1 : 0;
}

// Folds the table codes into the numbers literalRenjuShape returns. The three kinds of four all
// read as one four, while closed threes fall to 0 because they cannot become a straight four.
int renjuShapeOfCode(int code) {
    switch (code) {
        case OpenThree:
        case SplitOpenThree: return 1;
        case Four:
        case FourWithThree:
        case OpenFour: return 2;
        case Five: return 3;
        case ForbiddenDoubleFour: return 4;
        case ForbiddenOverline: return 5;
        default: return 0;
    }
}

// Renju's black reads its lines as the rule does: exactly five wins, six or
// more and two fours in one line are their own codes, and the threes are the
// lines one more stone turns into a straight four. White reads them as in
// freestyle, and the tables where O has black are the mirror of those where
// X has it.
TEST(RenjuPatternTable, BlackCodesReadTheRuleAndWhiteCodesAreFreestyleOnEveryBoardWindow) {
    const PatternTables& blackX = patternTablesFor(Rule::Renju, Color::X);
    const PatternTables& blackO = patternTablesFor(Rule::Renju, Color::O);
    long checked = 0, failures = 0;
    forEachBoardWindow(windowStride(), [&](Window w) {
        if (windowCell(w, kWindowCentre) != Color::Empty) return;
        const PatternEntry e = lookupPattern(blackX, w);
        // Exchanges X and O but keeps empty cells and walls, giving the same line with the colours
        // turned round.
        Window swapped = w;
        for (int k = 0; k < kWindowCells; ++k)
            if (windowCell(w, k) == Color::X || windowCell(w, k) == Color::O)
                swapped = withWindowCell(swapped, k, oppositeColor(windowCell(w, k)));
        const PatternEntry mirror = lookupPattern(blackO, swapped);
        const int expected = literalRenjuShape(cellsOf(w));
        // Black is compared by shape alone, since literalRenjuShape gives no key cells; for white
        // both code and info have to match freestyle's.
        const bool blackRight = renjuShapeOfCode(patternCode(e, Color::X)) == expected;
        const bool whiteRight = patternCode(e, Color::O) == patternCode(lookupPattern(freestyle(), w), Color::O) &&
                                patternInfo(e, Color::O) == patternInfo(lookupPattern(freestyle(), w), Color::O);
        const bool mirrored = mirror.code[0] == e.code[1] && mirror.code[1] == e.code[0] &&
                              mirror.info[0] == e.info[1] && mirror.info[1] == e.info[0];
        if ((!blackRight || !whiteRight || !mirrored) && ++failures <= 10)
            ADD_FAILURE() << textOf(w) << ": black code " << int{patternCode(e, Color::X)} << ", the rule reads shape "
                          << expected << "; white right " << whiteRight << ", mirrored " << mirrored;
        ++checked;
    });
    EXPECT_EQ(failures, 0);
    // A third of the windows, 132,496 in a full walk, have an empty centre and are counted.
    EXPECT_GT(checked, 5000);
}

// Black's overlines are kept up to date like any other shape, so its
// segments are never passed over for an own stone beside them: the masks are
// those of freestyle.
TEST(RenjuPatternTable, UpdateMasksAreThoseOfFreestyle) {
    long failures = 0;
    for (Color black : {Color::X, Color::O}) {
        const PatternTables& renju = patternTablesFor(Rule::Renju, black);
        // No window is skipped for its centre here: the tables must also agree where no stone
        // stands on it.
        forEachBoardWindow(windowStride(), [&](Window w) {
            if (lookupUpdateMask(renju, w) != lookupUpdateMask(freestyle(), w) && ++failures <= 10)
                ADD_FAILURE() << textOf(w);
        });
    }
    EXPECT_EQ(failures, 0);
}

// ---------------------------------------------------------------------------
// Caro read literally: the window as a one-row board (its walls the edges)
// judged by the referee's caro five, every code worked out by putting
// stones on the row and taking them off again.
// ---------------------------------------------------------------------------

class LiteralCaroLine {
public:
    // p's line: p is player 1 on the row, the other colour player 2.
    LiteralCaroLine(const Cells& cells, Color p)
        : left_(firstCell(cells)), width_(lastCell(cells) - left_ + 1), board_(width_, 1, harness::RefereeRule::Caro) {
        for (int k = left_; k < left_ + width_; ++k)
            if (cells[k] != Color::Empty) board_.place(k - left_, 0, cells[k] == p ? 1 : 2);
    }

    // The expected code and info of the window's centre for p.
    Classified classifyCentre() {
        if (!free(kWindowCentre)) {
            if (own(kWindowCentre) && fiveAt(kWindowCentre)) return {ExistingFive, 0};
            return {Occupied, 5 << 11};
        }
        put(kWindowCentre, 1);
        const Classified c = classifyPlacedCentre();
        take(kWindowCentre);
        return c;
    }

private:
    static int firstCell(const Cells& cells) {
        int k = 0;
        while (cells[k] == Color::Wall) ++k;
        return k;
    }
    static int lastCell(const Cells& cells) {
        int k = kWindowCells - 1;
        while (cells[k] == Color::Wall) --k;
        return k;
    }

    bool onRow(int k) const { return k >= left_ && k < left_ + width_; }
    bool free(int k) const { return onRow(k) && board_.isFree(k - left_, 0); }
    bool own(int k) const { return onRow(k) && board_.at(k - left_, 0) == 1; }
    void put(int k, int player) { board_.place(k - left_, 0, player); }
    void take(int k) { board_.remove(k - left_, 0); }
    bool fiveAt(int k) const { return board_.makesFive(k - left_, 0); }

    // Window cells (bit k = cell k) where a stone of p completes a winning
    // five through the centre, which holds p.
    int fiveSquares() {
        int squares = 0;
        for (int q = 0; q < kWindowCells; ++q) {
            if (!free(q)) continue;
            put(q, 1);
            bool through = fiveAt(q);
            for (int k = std::min(q, kWindowCentre) + 1; k < std::max(q, kWindowCentre); ++k)
                through = through && own(k);
            take(q);
            if (through) squares |= 1 << q;
        }
        return squares;
    }

    // The free cells (not the centre) where a stone of player makes test hold.
    template <typename Test>
    int cellsWhere(int player, Test&& test) {
        int cells = 0;
        for (int k = 0; k < kWindowCells; ++k) {
            if (k == kWindowCentre || !free(k)) continue;
            put(k, player);
            if (test()) cells |= 1 << k;
            take(k);
        }
        return cells;
    }

    int stops() {
        return cellsWhere(2, [this] { return fiveSquares() == 0; });
    }
    bool unstoppable() { return fiveSquares() != 0 && stops() == 0; }
    bool hasOpenFourMove() {
        return cellsWhere(1, [this] { return unstoppable(); }) != 0;
    }
    int runThroughCentre() const {
        int from = kWindowCentre, to = kWindowCentre;
        while (own(from - 1)) --from;
        while (own(to + 1)) ++to;
        return to - from + 1;
    }

    Classified classifyPlacedCentre() {
        if (fiveAt(kWindowCentre)) return {Five, (1 << 11) | cellsWhere(2, [this] { return !fiveAt(kWindowCentre); })};
        if (runThroughCentre() >= 5) return {Overline, 0};
        if (fiveSquares() != 0) {
            const int stopping = stops();
            if (stopping == 0) {
                take(kWindowCentre);
                const int keys = cellsWhere(2, [this] {
                    put(kWindowCentre, 1);
                    const bool stillOpen = unstoppable();
                    take(kWindowCentre);
                    return !stillOpen;
                });
                put(kWindowCentre, 1);
                return {OpenFour, (2 << 11) | keys};
            }
            bool threeAfterEveryStop = true;
            for (int t = 0; t < kWindowCells; ++t) {
                if (!(stopping >> t & 1)) continue;
                put(t, 2);
                threeAfterEveryStop = threeAfterEveryStop && cellsWhere(1, [this] { return fiveSquares() != 0; }) != 0;
                take(t);
            }
            return {threeAfterEveryStop ? FourWithThree : Four, (2 << 11) | stopping};
        }
        if (hasOpenFourMove()) {
            const int keys = cellsWhere(2, [this] { return !hasOpenFourMove(); });
            return {runThroughCentre() >= 3 ? OpenThree : SplitOpenThree, (3 << 11) | keys};
        }
        const int fourSquares = cellsWhere(1, [this] { return fiveSquares() != 0; });
        if (fourSquares == 0) return {Nothing, 5 << 11};
        bool twoApart = false;
        for (int a = 0; a < kWindowCells; ++a)
            for (int b = a + 1; b < kWindowCells; ++b) {
                if (!(fourSquares >> a & 1) || !(fourSquares >> b & 1)) continue;
                put(a, 1);
                const int first = (1 << a) | fiveSquares();
                take(a);
                put(b, 1);
                const int second = (1 << b) | fiveSquares();
                take(b);
                twoApart = twoApart || (first & second) == 0;
            }
        return {twoApart ? DoubleClosedThree : ClosedThree, (3 << 11) | fourSquares};
    }

    int left_;
    int width_;
    harness::RefereeBoard board_;
};

TEST(CaroPatternTable, CodesAndInfoFollowTheLiteralRuleOnEveryBoardWindow) {
    expectCodesOnEveryBoardWindow(
        caro(), [](const Cells& cells, Color p) { return LiteralCaroLine(cells, p).classifyCentre(); });
}

// The generators' capacity counts on a four's two key cells at most.
TEST(CaroPatternTable, AFourHasAtMostTwoKeyCells) {
    long failures = 0;
    forEachBoardWindow(windowStride(), [&](Window w) {
        const PatternEntry e = lookupPattern(caro(), w);
        for (Color p : {Color::X, Color::O}) {
            const PatternCode code = patternCode(e, p);
            if ((code == Four || code == FourWithThree) && std::popcount(infoKeyCells(patternInfo(e, p))) > 2 &&
                ++failures <= 10)
                ADD_FAILURE() << textOf(w) << " colour " << static_cast<int>(p);
        }
    });
    EXPECT_EQ(failures, 0);
}

// Caro keeps every segment up to date, as freestyle does: a segment's five
// may still be spoiled or blocked from beyond it.
TEST(CaroPatternTable, UpdateMasksAreThoseOfFreestyle) {
    long failures = 0;
    forEachBoardWindow(windowStride(), [&](Window w) {
        if (lookupUpdateMask(caro(), w) != lookupUpdateMask(freestyle(), w) && ++failures <= 10)
            ADD_FAILURE() << textOf(w);
    });
    EXPECT_EQ(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(Rules, RulePatternTableTest, ::testing::Values(Rule::ExactFive, Rule::Freestyle),
                         [](const auto& paramInfo) { return std::string(ruleName(paramInfo.param)); });

struct PatternCase {
    const char* window;
    Color colour;
    PatternCode code;
    int info;
};

template <std::size_t N>
void expectClassified(const PatternTables& tables, const PatternCase (&cases)[N]) {
    for (const PatternCase& c : cases) {
        const PatternEntry e = lookupPattern(tables, windowFromText(c.window));
        EXPECT_EQ(patternCode(e, c.colour), c.code) << c.window << " colour " << static_cast<int>(c.colour);
        EXPECT_EQ(patternInfo(e, c.colour), c.info) << c.window << " colour " << static_cast<int>(c.colour);
    }
}

TEST_F(PatternTableTest, ClassifiesTheWorkedShapes) {
    // In ...xx.x.... the shape +xx*x+ starts at cell 2, so its key cells are 2 and 7: 0x84, with
    // group 2 0x1084. In ..xxx.#.... the wall on 6 rules out the open four, and +xxx* leaves key
    // cell 1 alone, 0x1002.
    const PatternCase cases[] = {
        {"...........", Color::X, Nothing, 0x2800},
        {"...........", Color::O, Nothing, 0x2800},
        {"..xxx.x....", Color::X, Five, 0x0800},
        {"..xxx.x....", Color::O, Nothing, 0x2800},
        {".xxxx.x....", Color::X, Overline, 0},
        {"...xx.x....", Color::X, OpenFour, 0x1084},
        {"....x.x....", Color::X, OpenThree, 0x1888},
        {".xxxxx.....", Color::X, ExistingFive, 0},
        {".xxxxxx....", Color::X, Occupied, 0x2800},
        {".ooooo.....", Color::X, Occupied, 0x2800},
        {".....x.....", Color::X, Occupied, 0x2800},
        {".....x.....", Color::O, Occupied, 0x2800},
        // A wall stands neither for a stone nor for an empty cell.
        {"..xxx......", Color::X, OpenFour, 0x1042},
        {"..xxx.#....", Color::X, Four, 0x1002},
        {"..ooo.o....", Color::O, Five, 0x0800},
        {"#####.xxxx#", Color::X, Five, 0x0800},
        {"####x.xxxx#", Color::X, Overline, 0},
    };
    expectClassified(exactFive(), cases);
}

// The same shapes where five or more wins: every run of five or more is a
// five, and an own stone beyond a shape no longer spoils it.
TEST_F(PatternTableTest, ClassifiesTheWorkedShapesWhereOverlinesWin) {
    // .xxxxxx.... shows the difference best: Occupied under exact five, where six in a row is no
    // five, but ExistingFive here. An empty centre still gives Nothing to the colour that has no
    // stones around it.
    const PatternCase cases[] = {
        {"..xxx.x....", Color::X, Five, 0x0800},
        {".xxxx.x....", Color::X, Five, 0x0800},
        {"xxxxx.xxxxx", Color::X, Five, 0x0800},
        {"####x.xxxx#", Color::X, Five, 0x0800},
        {".xxxxx.....", Color::X, ExistingFive, 0},
        {".xxxxxx....", Color::X, ExistingFive, 0},
        {"xxxxxxxxxxx", Color::O, Occupied, 0x2800},
        {"xxxxx.xxxxx", Color::O, Nothing, 0x2800},
        // x.xxx* : under exact five the far end would make six.
        {"x.xxx......", Color::X, OpenFour, 0x1042},
        {"...xx.x....", Color::X, OpenFour, 0x1084},
        {"....x.x....", Color::X, OpenThree, 0x1888},
        {"..ooo.o....", Color::O, Five, 0x0800},
    };
    expectClassified(freestyle(), cases);
}

// Caro: a five blocked at both ends by the other colour does not win, the
// edge blocks nothing, and a stone that would block a five's second end
// stops it as well as one on its square.
TEST_F(PatternTableTest, ClassifiesTheWorkedShapesUnderCaro) {
    const PatternCase cases[] = {
        {".xxxx......", Color::X, Five, 0x0800},
        {"oxxxx......", Color::X, Five, 0x0840},  // a stone on cell 6 would block it at both ends
        {"oxxxx.o....", Color::X, Overline, 0},   // blocked at both ends
        {"#xxxx.o....", Color::X, Five, 0x0800},  // the edge is no block
        {"xxxxx......", Color::X, Overline, 0},
        {".oxxx......", Color::X, Four, 0x10C0},      // O X X X X . . is stopped on either empty cell
        {"o.xxx..o...", Color::X, Four, 0x1042},      // O . X X X X . O: either inner cell stops both fives
        {"#.xxx..o...", Color::X, Four, 0x1002},      // only cell 1 stops both: the edge blocks nothing
        {"..xxx......", Color::X, OpenFour, 0x10C3},  // O on a five square or just beyond one leaves a four
        {"...xx......", Color::X, OpenThree, 0x18C6},
        {".xxxxx.....", Color::X, ExistingFive, 0},
        {"oxxxxxo....", Color::X, Occupied, 0x2800},
        {"#xxxxxo....", Color::X, ExistingFive, 0},
        {"..ooo.o....", Color::O, Five, 0x0800},
        {"..xxx.o....", Color::O, Nothing, 0x2800},
    };
    expectClassified(caro(), cases);
}

TEST_F(PatternTableTest, UpdateMasksOfWorkedWindows) {
    const struct {
        const char* window;
        // For ..oo.x..... O's two stones share the segments starting at 0, 1 and 2, which cover
        // cells 0 to 6. Without the stones on 2 and 3 and the centre, cells 0, 1, 4 and 6 remain:
        // 1 + 2 + 16 + 64 = 83, or 0x53.
        int mask;
    } cases[] = {
        {".....x.....", 0},  // a lone stone refreshes nothing
        {".....o.....", 0},
        {"....xx.....", 0x1CF},  // own segments holding one stone: cells 0..8
        {"...o.x.....", 0},      // nothing but single stones of the other colour
        {"..oo.x.....", 0x53},   // the other colour's segments holding two stones
        {"..xx.o.....", 0x53},
    };
    for (const auto& c : cases) EXPECT_EQ(lookupUpdateMask(exactFive(), windowFromText(c.window)), c.mask) << c.window;
}

TEST_F(PatternTableTest, TablesAreCacheLineAligned) {
    for (Rule rule : {Rule::ExactFive, Rule::Freestyle, Rule::Renju, Rule::Caro}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(patternTablesFor(rule).xViews) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(patternTablesFor(rule).oViews) % 64, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(patternTablesFor(rule).weights) % 64, 0u);
    }
}

TEST_F(PatternTableTest, InitialiserIsIdempotent) {
    const PatternTables& tables = exactFive();
    const PatternEntry before = lookupPattern(tables, windowFromText("...xx.x...."));
    // A second call must leave the tables where they were and with the same contents, since
    // positions reach them through a pointer they keep.
    initBoardTables();
    EXPECT_EQ(&patternTablesFor(Rule::ExactFive), &tables);
    EXPECT_EQ(patternTablesFor(Rule::ExactFive).xViews, tables.xViews);
    EXPECT_EQ(lookupPattern(tables, windowFromText("...xx.x....")), before);
}

}  // namespace
}  // namespace morrow
