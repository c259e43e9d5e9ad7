#include "board/board_tables.h"

#include <cstdlib>
#include <mutex>

#include "board/cell_class.h"
#include "platform/large_memory.h"

namespace morrow {

namespace {

// Without its tables the engine cannot play at all, so a refusal ends the
// process at once, as a failed start.
template <class T>
T* mapTable(std::size_t count, std::uint64_t& bytes) {
    const LargeMemoryBlock block = allocateLargeMemory(sizeof(T) * count);
    if (!block.base) std::_Exit(1);
    bytes += block.bytes;
    return static_cast<T*>(block.base);
}

// Every table, built once: the view tables of the line rules, the
// positional weights, and the tables of each rule (under renju, of each
// colour of black) made of them.
struct BoardTables {
    std::uint64_t bytes = 0;
    const ViewEntry* views[kLineRuleCount];
    const std::uint16_t* weights;
    PatternTables rules[kRuleCount + 1];  // renju's second entry: black played by O

    BoardTables() {
        buildCellClassTable();
        for (int r = 0; r < kLineRuleCount; ++r) {
            ViewEntry* table = mapTable<ViewEntry>(kViewCount, bytes);
            fillViewTable(static_cast<LineRule>(r), table);
            views[r] = table;
        }
        std::uint16_t* weightTable = mapTable<std::uint16_t>(kWindowCount, bytes);
        fillPositionalWeights(weightTable);
        weights = weightTable;
        for (int r = 0; r <= kRuleCount; ++r) {
            const Rule rule = r < kRuleCount ? static_cast<Rule>(r) : Rule::Renju;
            const LineRules lines = lineRulesOf(rule, r < kRuleCount ? Color::X : Color::O);
            rules[r] = {views[static_cast<int>(lines.x)], views[static_cast<int>(lines.o)], weights};
        }
    }
};

const BoardTables& boardTables() {
    static const BoardTables* const tables = new BoardTables;
    return *tables;
}

}  // namespace

const PatternTables& patternTablesFor(Rule rule, Color black) {
    return boardTables().rules[rule == Rule::Renju && black == Color::O ? kRuleCount : static_cast<int>(rule)];
}

std::uint64_t boardTableBytes() { return boardTables().bytes; }

void initBoardTables() { boardTables(); }

}  // namespace morrow
