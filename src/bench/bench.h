// The speed benchmark: a fixed list of middle-game positions searched one
// after the other to a fixed depth, with the progress and the total time,
// nodes and speed on standard error. Its total node count is a signature of
// the search: one thread and a fixed table size make it the same on every run.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>

#include "engine/search_limits.h"
#include "search/search_engine.h"

namespace morrow {

// The built-in diagrams: 20 x 20 boards, X to move and X black.
std::span<const std::string_view> benchDiagrams();

// How far each position is searched: "depth" (plies), "time" (ms per
// position) or "win" (a proven win in that many moves), and the number as a
// decimal text. An unknown kind or an unreadable number leaves the search
// unbounded by it.
struct BenchLimit {
    std::string_view kind;
    std::string_view number;
};
inline constexpr BenchLimit kBenchLimit{"depth", "16"};

SearchLimits benchSearchLimits(const BenchLimit& limit);

// Searches the diagrams (each of 2 n^2 characters for an n x n board, n from
// 5 to 20) in order on the engine, for multiPV best lines, reporting to
// nobody and keeping the transposition table from one position to the next;
// writes one progress line per position and the summary line to report.
// Returns the total node count.
std::uint64_t runBenchPositions(SearchEngine& engine, std::span<const std::string_view> diagrams,
                                const BenchLimit& limit, std::ostream& report, unsigned multiPV = 1);

// The benchmark as the BENCH word runs it, on standard error.
std::uint64_t runBench(SearchEngine& engine, unsigned multiPV);

}  // namespace morrow
