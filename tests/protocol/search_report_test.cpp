// The text of scores, moves, information lines and mood lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/search_report.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

using test::newPosition;

// Pins the exact text the engine prints for a search: scores, variation moves, node counts, whole
// information lines and the mood lines that follow a swing in score. Each test walks a table of
// inputs with their expected strings, so a change in wording, rounding or a threshold shows up as
// one named or printed case. The score and node rules checked first reappear inside the
// information lines, whose reports are assembled by a helper from a few numbers and variations.
// The mood cases differ from the rest in that each answer depends on the scores passed in before
// it.
Move moveAt(int x, int y, Color c) { return test::stoneMove({x, y}, c); }

TEST(SearchReport, FormatValue) {
    struct Case {
        Value v;
        const char* text;
    };
    // Ordinary scores are divided by 4 and cut toward zero, so -7 gives -1 and 31743 gives 7935.
    // From 31744 up the text is the distance to 32000 instead: 32000 - 31744 = 256 gives +M256. A
    // value past the end, -32001, still reads -M0.
    for (const Case& c : {Case{40, "10"}, Case{-3, "0"}, Case{-7, "-1"}, Case{31999, "+M1"}, Case{-(32000 - 10), "-M10"},
                          Case{31743, "7935"}, Case{-31743, "-7935"}, Case{31744, "+M256"}, Case{32000, "+M0"},
                          Case{-32001, "-M0"}, Case{0, "0"}}) {
        EXPECT_EQ(formatValue(c.v), c.text) << c.v;
    }
}

TEST(SearchReport, FormatPvMoveInBothNotations) {
    auto pos = newPosition(15, 15);
    struct Case {
        bool extended;
        Move move;
        const char* text;
    };
    // The plain form takes the letter from x and prints y from zero, after a sign for the colour.
    // The extended form drops the sign, takes the letter from y and counts the number down from
    // the board size: (14, 7) gives h and 15 - 14 = 1. A pass or a square off the board gives
    // empty text.
    for (const Case& c : {
             Case{0, moveAt(7, 7, Color::X), "Xh7"},
             Case{0, moveAt(6, 9, Color::O), "Og9"},
             Case{0, moveAt(0, 14, Color::Wall), ".a14"},
             Case{0, makeSquare(2, 3), " c3"},
             Case{0, kPassMove, ""},
             Case{0, makeSquare(31, 0), ""},
             Case{1, moveAt(7, 7, Color::X), "h8"},
             Case{1, moveAt(14, 7, Color::O), "h1"},
             Case{1, moveAt(0, 0, Color::X), "a15"},
             Case{1, makeSquare(3, 31), ""},
         }) {
        EXPECT_EQ(formatPvMove(*pos, c.move, c.extended), c.text) << std::hex << c.move;
    }
}

TEST(SearchReport, NodeCountSuffixes) {
    struct Case {
        std::uint64_t nodes;
        const char* text;
    };
    // A suffix starts only above its limit, and the division drops the remainder: 10000 stays
    // whole, 10001 becomes 10k, and 10'000'000 is still 10000k.
    for (const Case& c : {Case{0, "0"}, Case{10000, "10000"}, Case{10001, "10k"}, Case{2456789, "2456k"},
                          Case{10'000'000, "10000k"}, Case{10'000'001, "10M"}, Case{20'000'000, "20M"},
                          Case{10'000'000'000, "10000M"}, Case{10'000'000'001, "10G"}}) {
        EXPECT_EQ(formatNodeCount(c.nodes), c.text) << c.nodes;
    }
}

// A report of the reported lines, each a score, the previous iteration's
// score and a variation.
struct ReportedLine {
    Value score;
    Value previousScore;
    std::vector<Move> pv;
};

SearchReport reportOf(int depth, Value alpha, Value beta, int lineIndex, int selectiveDepth, std::uint64_t nodes,
                      std::int64_t elapsedMs, const std::vector<ReportedLine>& lines) {
    // The initializer follows the member order of SearchReport, which differs from this helper's
    // parameter order; swapping two of the integers would still compile.
    SearchReport report{depth, selectiveDepth, lineIndex, alpha, beta, nodes, elapsedMs, {}};
    for (const ReportedLine& line : lines) {
        // The variation must hold at least one move, since front() on an empty vector is
        // undefined.
        RootMove& rootMove = report.lines.emplace_back(line.pv.front());
        rootMove.pv = line.pv;
        rootMove.score = line.score;
        rootMove.previousScore = line.previousScore;
    }
    return report;
}

struct InfoCase {
    const char* name;
    SearchReport report;
    bool extendedProtocol;
    std::string expected;
};

TEST(SearchReport, InformationLine) {
    auto pos = newPosition(15, 15);
    const std::vector<Move> pvA = {moveAt(7, 8, Color::X), moveAt(6, 9, Color::O), moveAt(8, 7, Color::X)};
    const std::vector<Move> pvB = {moveAt(3, 4, Color::X)};
    const std::vector<Move> pvC = {moveAt(5, 5, Color::X), kPassMove, kNoMove};
    // The line index counts from zero. With index 1 and a window of 100 to 200, the first line
    // scores 400 yet carries no bound, the second reaches 200 and is a lowerbound, and the third
    // falls back to depth 6 and its previous score, 44 / 4 = 11. Speed is whole nodes per
    // millisecond: 2456000 / 1626 gives 1510. Only the second and later lines carry their own
    // MESSAGE prefix.
    const std::vector<InfoCase> cases = {
        {"single line, the documented example", reportOf(12, -32001, 32001, 1, 17, 2456000, 1626, {{160, 0, pvA}}),
         false, "depth 12-17 ev 40 n 2456k n/ms 1510 tm 1626 pv Xh8 Og9 Xi7"},
        {"extended notation", reportOf(3, -32001, 32001, 1, 5, 20, 1, {{-8, 0, pvA}}), true,
         "depth 3-5 ev -2 n 20 n/ms 20 tm 1 pv i8 j9 h7"},
        {"lines beyond the one searched show the previous iteration",
         reportOf(7, 100, 200, 1, 9, 50000, 10, {{400, 0, pvA}, {200, 80, pvB}, {-32001, 44, pvC}}), false,
         "depth 7-9 multipv 1 ev 100 n 50k n/ms 5000 tm 10 pv Xh8 Og9 Xi7\n"
         "MESSAGE depth 7-9 multipv 2 ev 50 lowerbound n 50k n/ms 5000 tm 10 pv Xd4\n"
         "MESSAGE depth 6-9 multipv 3 ev 11 n 50k n/ms 5000 tm 10 pv Xf5 (0000) (none)"},
        {"upper bound on the searched line", reportOf(5, 100, 200, 0, 6, 9, 3, {{100, 0, pvB}}), false,
         "depth 5-6 ev 25 upperbound n 9 n/ms 3 tm 3 pv Xd4"},
        {"the first iteration leaves out the lines it has not reached",
         reportOf(1, -32001, 32001, 0, 1, 3, 2, {{12, 0, pvA}, {8, 0, pvB}}), false,
         "depth 1-1 multipv 1 ev 3 n 3 n/ms 1 tm 2 pv Xh8 Og9 Xi7"},
        {"a pass and no move", reportOf(2, -32001, 32001, 5, 2, 0, 1, {{0, 0, pvC}}), false,
         "depth 2-2 ev 0 n 0 n/ms 0 tm 1 pv Xf5 (0000) (none)"},
        {"mate scores", reportOf(9, -32001, 32001, 1, 11, 12345, 5, {{31991, 0, pvB}, {-31990, 0, pvA}}), false,
         "depth 9-11 multipv 1 ev +M9 n 12k n/ms 2469 tm 5 pv Xd4\n"
         "MESSAGE depth 9-11 multipv 2 ev -M10 n 12k n/ms 2469 tm 5 pv Xh8 Og9 Xi7"},
    };
    for (const InfoCase& c : cases) {
        EXPECT_EQ(formatSearchInfo(*pos, c.report, c.extendedProtocol), c.expected) << c.name;
    }
}

TEST(SearchReport, MoodLines) {
    struct Case {
        const char* name;
        std::vector<Value> chosen;  // one per engine move, from a fresh trend
        std::vector<std::string> lines;
    };
    // The fall is measured from the earlier high, not from the last move: after 800 and 120, a
    // score of -10 reports 200 -> -2. A score of 31744 prints as a mate but does not yet count as
    // a win here.
    const std::vector<Case> cases = {
        {"a first move prints nothing, however low", {-2000}, {""}},
        {"a forced win that is gone", {32000 - 10, 100}, {"", "MESSAGE :-{ +M10 -> 25"}},
        {"a won game turned lost", {32000 - 10, -(32000 - 12)}, {"", "MESSAGE :-O +M10 -> -M12"}},
        {"a won game stays won", {32000 - 10, 32000 - 8, 32000 - 6}, {"", "", ""}},
        {"a clearly better position turned worse than -50", {500, -300, -400}, {"", "MESSAGE :-[ 125 -> -75", ""}},
        {"a fall of more than 300 from a high above 150", {800, 120, -10, -20},
         {"", "", "MESSAGE :-/ 200 -> -2", ""}},
        {"a fall that stops at zero is no mood", {800, 0}, {"", ""}},
        {"a lost win is announced once", {32000 - 10, 100, 90}, {"", "MESSAGE :-{ +M10 -> 25", ""}},
        {"the win is seen only above 31744", {31744, 10}, {"", ""}},
    };
    for (const Case& c : cases) {
        // The trend must outlive the inner loop, because it carries the earlier scores and keeps a
        // mood from being announced twice.
        ScoreTrend trend;
        for (std::size_t i = 0; i < c.chosen.size(); ++i)
            EXPECT_EQ(moodLine(trend, c.chosen[i]), c.lines[i]) << c.name << ", move " << i;
    }
}

}  // namespace
}  // namespace morrow
