#include "bench/bench.h"

#include <charconv>
#include <iostream>
#include <memory>

#include "board/position.h"
#include "database/root_move_filter.h"
#include "platform/clock.h"

namespace morrow {

namespace {

// The board size of a diagram: n for a text of 2 n^2 characters, else 0.
int diagramBoardSize(std::string_view diagram) {
    // The length alone decides the size: 800 characters give 20, since 2 * 20 * 20 = 800.
    for (int n = kMinBoardSize; n <= kMaxBoardSize; ++n)
        if (diagram.size() == static_cast<std::size_t>(2 * n * n)) return n;
    return 0;
}

}  // namespace

SearchLimits benchSearchLimits(const BenchLimit& limit) {
    SearchLimits limits;
    std::int32_t number = 0;
    // On text that does not start with a number, or one too large, from_chars leaves number at 0.
    std::from_chars(limit.number.data(), limit.number.data() + limit.number.size(), number);
    if (limit.kind == "depth") limits.depthLimit = number;
    if (limit.kind == "time") limits.moveTime = number;
    if (limit.kind == "win") limits.winInMoves = number;
    return limits;
}

std::uint64_t runBenchPositions(SearchEngine& engine, std::span<const std::string_view> diagrams,
                                const BenchLimit& limit, std::ostream& report, unsigned multiPV) {
    const std::int64_t start = steadyClockMs();
    std::uint64_t totalNodes = 0;
    // One board is reused for every diagram; each is set up from empty.
    const auto board = std::make_unique<Position>();
    // Mirror images of a move count once, as in a game's searches.
    const RootMoveFilter symmetries = rootMoveFilter(nullptr);
    for (std::size_t i = 0; i < diagrams.size(); ++i) {
        const int size = diagramBoardSize(diagrams[i]);
        resetPosition(*board, size);
        setupFromDiagram(*board, diagrams[i], kColorBitsX);
        report << "Position: " << i + 1 << "/" << diagrams.size() << std::endl;

        SearchLimits limits = benchSearchLimits(limit);
        limits.multiPV = multiPV;
        limits.startTime = steadyClockMs();
        totalNodes += engine.search(*board, limits, symmetries).report.nodes;
    }
    const std::int64_t elapsed = steadyClockMs() - start + 1;
    report << "Time (ms) " << elapsed << " Nodes " << totalNodes << " nps "
           << totalNodes * 1000 / static_cast<std::uint64_t>(elapsed) << std::endl;
    return totalNodes;
}

std::uint64_t runBench(SearchEngine& engine, unsigned multiPV) {
    return runBenchPositions(engine, benchDiagrams(), kBenchLimit, std::cerr, multiPV);
}

}  // namespace morrow
