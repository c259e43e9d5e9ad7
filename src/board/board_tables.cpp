#include "board/board_tables.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "board/cell_class.h"
#include "platform/large_memory.h"

namespace morrow {

namespace {

// Bytes of every table block mapped so far; tables may be built from any thread.
std::atomic<std::uint64_t> mappedTableBytes{0};

// Huge pages matter here: faulting in 40 MB of ordinary pages costs more
// than classifying all the windows. Without its tables the engine cannot
// play at all, so a refusal ends the process at once, as a failed start.
template <class T>
T* mapTable() {
    const LargeMemoryBlock block = allocateLargeMemory(sizeof(T) * kWindowCount);
    if (!block.base) std::_Exit(1);
    mappedTableBytes.fetch_add(block.bytes);
    return static_cast<T*>(block.base);
}

// One pair of tables per rule, and renju's second pair for black played by O.
constexpr int kTablePairs = kRuleCount + 1;

int tablePair(Rule rule, Color black) {
    return rule == Rule::Renju && black == Color::O ? kRuleCount : static_cast<int>(rule);
}

// Whether a pair of tables exists; set once it is filled.
std::atomic<bool> pairsBuilt[kTablePairs];

constexpr std::uint64_t kPairBytes = (sizeof(PatternEntry) + sizeof(std::uint16_t)) * std::uint64_t{kWindowCount};

}  // namespace

const PatternTables& patternTablesFor(Rule rule, Color black) {
    static std::once_flag cellClassesBuilt;
    std::call_once(cellClassesBuilt, buildCellClassTable);

    static std::once_flag built[kTablePairs];
    static PatternTables tables[kTablePairs];
    const int r = tablePair(rule, black);
    std::call_once(built[r], [rule, black, r] {
        PatternEntry* patterns = mapTable<PatternEntry>();
        std::uint16_t* masks = mapTable<std::uint16_t>();
        fillPatternTables(lineRulesOf(rule, black), patterns, masks);
        tables[r] = {patterns, masks};
        pairsBuilt[r].store(true);
    });
    return tables[r];
}

std::uint64_t unbuiltTableBytes(Rule rule) {
    std::uint64_t bytes = 0;
    for (const Color black : {Color::X, Color::O}) {
        const int r = tablePair(rule, black);
        if (!pairsBuilt[r].load() && (black == Color::X || r != tablePair(rule, Color::X))) bytes += kPairBytes;
    }
    return bytes;
}

std::uint64_t boardTableBytes() { return mappedTableBytes.load(); }

void initBoardTables() { patternTablesFor(Rule::ExactFive); }

}  // namespace morrow
