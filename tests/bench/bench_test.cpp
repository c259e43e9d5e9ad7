// The benchmark: its built-in positions, its limits, and the node count of a
// short slice, which must change only when the search is meant to change.
#include "bench/bench.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "board/board_tables.h"
#include "board/cell_class.h"
#include "search/root_moves.h"
#include "search/search_engine.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

// The first three positions to depth 10. A change meant to keep the search's
// behaviour keeps this count; a change meant to alter the search updates it
// together with the "bench nodes" line of the README.
constexpr std::size_t kSlicePositions = 3;
constexpr BenchLimit kSliceLimit{"depth", "10"};
constexpr std::uint64_t kSliceNodes = 42958;

int countStones(std::string_view diagram, char stone) {
    int count = 0;
    for (std::size_t i = 1; i < diagram.size(); i += 2) count += diagram[i] == stone;
    return count;
}

TEST(BenchPositions, AreUndecidedMiddleGamesOnTwentyByTwenty) {
    initBoardTables();
    const auto diagrams = benchDiagrams();
    ASSERT_EQ(diagrams.size(), 39u);
    auto pos = std::make_unique<Position>();
    for (std::size_t i = 0; i < diagrams.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(i + 1));
        ASSERT_EQ(diagrams[i].size(), 800u);
        resetPosition(*pos, 20);
        setupFromDiagram(*pos, diagrams[i], kColorBitsX);
        EXPECT_GE(pos->stoneCount, 6u);
        EXPECT_LE(pos->stoneCount, 67u);
        const PlyState& state = currentState(*pos);
        EXPECT_EQ(state.classCount[0][ClassHasFive] + state.classCount[1][ClassHasFive], 0);
        // X is black and to move, so both sides have played as often,
        // except in the first position, an open three X must block.
        if (i > 0) {
            EXPECT_EQ(countStones(diagrams[i], 'X'), countStones(diagrams[i], 'O'));
        }
        // Every position is searched: X has more than one sensible move.
        EXPECT_GT(rootCandidates(*pos).size(), 1u);
    }
}

TEST(BenchPositions, FirstIsTheOpenThreeToBlock) {
    initBoardTables();
    auto pos = std::make_unique<Position>();
    resetPosition(*pos, 20);
    const std::vector<Move> answers = setupFromDiagram(*pos, benchDiagrams().front(), kColorBitsX);
    std::vector<Move> stones(pos->moveHistory, pos->moveHistory + pos->stoneCount);
    const std::vector<Move> expectedStones = {
        test::moveO(7, 8), test::moveX(7, 9), test::moveO(7, 10), test::moveX(8, 9),
        test::moveO(8, 10), test::moveX(9, 8), test::moveO(9, 10)};
    EXPECT_EQ(stones, expectedStones);
    EXPECT_EQ(answers, (std::vector<Move>{test::moveX(6, 10), test::moveX(10, 10)}));
}

TEST(BenchLimits, KindSetsItsLimit) {
    struct Case {
        BenchLimit limit;
        std::int32_t depth, moveTime, winIn;
    };
    for (const Case& c : {Case{{"depth", "16"}, 16, 0, 0}, Case{{"time", "250"}, 0, 250, 0},
                          Case{{"win", "7"}, 0, 0, 7}, Case{{"depth", "x"}, 0, 0, 0}, Case{{"nodes", "5"}, 0, 0, 0}}) {
        SCOPED_TRACE(std::string(c.limit.kind) + " " + std::string(c.limit.number));
        const SearchLimits limits = benchSearchLimits(c.limit);
        EXPECT_EQ(limits.depthLimit, c.depth);
        EXPECT_EQ(limits.moveTime, c.moveTime);
        EXPECT_EQ(limits.winInMoves, c.winIn);
        EXPECT_EQ(limits.nodeLimit, 0);
        EXPECT_EQ(limits.turnTime, 0);
        EXPECT_EQ(limits.timeLeft, 0);
    }
}

// The benchmark starts from an empty table on a fresh engine; the slice
// does the same.
std::uint64_t runSlice(std::ostream& report) {
    SearchEngine engine(1);
    return runBenchPositions(engine, benchDiagrams().first(kSlicePositions), kSliceLimit, report);
}

TEST(BenchSlice, NodeCountIsTheSearchSignature) {
    std::ostringstream report;
    const std::uint64_t nodes = runSlice(report);
    EXPECT_EQ(nodes, kSliceNodes);

    // One progress line per position, then the summary with the same total
    // and nps = nodes x 1000 / time.
    std::istringstream lines(report.str());
    std::string line;
    for (std::size_t i = 1; i <= kSlicePositions; ++i) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, "Position: " + std::to_string(i) + "/" + std::to_string(kSlicePositions));
    }
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream summary(line);
    std::string time, nodesWord, npsWord, rest;
    std::uint64_t ms = 0, reportedNodes = 0, nps = 0;
    ASSERT_TRUE(summary >> time >> rest >> ms >> nodesWord >> reportedNodes >> npsWord >> nps) << line;
    EXPECT_EQ(time + " " + rest + " " + nodesWord + " " + npsWord, "Time (ms) Nodes nps");
    EXPECT_FALSE(summary >> rest) << line;
    EXPECT_GE(ms, 1u);
    EXPECT_EQ(reportedNodes, nodes);
    EXPECT_EQ(nps, nodes * 1000 / ms);
    EXPECT_FALSE(std::getline(lines, line));
}

}  // namespace
}  // namespace morrow
