/*
 * Runs the start-up steps one after another on the calling thread.
 */
#include "search/engine_setup.h"

#include "board/board_tables.h"
#include "engine/memory_budget.h"
#include "engine/transposition_table.h"
#include "search/search_tables.h"
#include "search/thread_pool.h"

namespace morrow {

void setUpSearchEngine(unsigned threads) {
    setMemoryUse(MemoryUse::ProgramRuntime, kProgramRuntimeBytes);
    buildSearchTables(kDefaultCaution);
    initBoardTables();
    threadPool.setThreads(threads);
    threadPool.waitUntilSetUp();
    // Without finishResize, a search could begin before the resized table's memory is in place.
    transpositionTable.resize(kStartupHashBytes);
    transpositionTable.finishResize();
}

}  // namespace morrow
