#include "search/think.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/board_tables.h"

namespace morrow {
namespace {

// Result choice: one line and no depth limit let several workers vote with
// their scores and finished depths; under a depth limit the deepest finished
// worker decides (the main one on a tie); several lines are the main worker's.
struct VoteCase {
    const char* name;
    unsigned multiPV;
    int depthLimit;
    struct Result {
        Square square;
        Value score;
        int finishedDepth;
    } results[3];
    unsigned chosen;
};

TEST(ResultChoice, WorkersVoteOrTheDeepestOrTheMainOneDecides) {
    const VoteCase cases[] = {
        {"two workers agree on the second's move", 1, 0, {{100, 10, 10}, {200, 30, 12}, {200, 20, 12}}, 1},
        {"a deep high score outvotes", 1, 0, {{100, 50, 20}, {200, 10, 5}, {300, 10, 5}}, 0},
        {"equal votes go to the higher score", 1, 0, {{100, 10, 0}, {200, 10, 0}, {300, 12, 0}}, 2},
        {"several lines: the main worker", 2, 0, {{100, 10, 10}, {200, 30, 12}, {200, 20, 12}}, 0},
        {"a depth limit: the deepest worker", 1, 9, {{100, 10, 10}, {200, 30, 12}, {200, 20, 12}}, 1},
        {"a depth limit: the main worker on a tie", 1, 9, {{100, 10, 12}, {200, 30, 12}, {200, 20, 11}}, 0},
    };
    initBoardTables();
    const auto context = std::make_unique<SearchContext>();
    std::vector<std::unique_ptr<SearchWorker>> workers;
    for (unsigned i = 0; i < 3; ++i) workers.push_back(makeSearchWorker(i, *context));
    for (const auto& worker : workers) context->searchers.push_back(worker.get());
    for (const VoteCase& c : cases) {
        context->limits.multiPV = c.multiPV;
        context->limits.depthLimit = c.depthLimit;
        for (unsigned i = 0; i < 3; ++i) {
            SearchWorker& w = *workers[i];
            w.rootMoves.assign(1, RootMove(makeMoveWord(c.results[i].square, Color::X)));
            w.rootMoves[0].score = c.results[i].score;
            w.finishedDepth = c.results[i].finishedDepth;
        }
        EXPECT_EQ(&chooseResultWorker(*context), workers[c.chosen].get()) << c.name;
    }
}

}  // namespace
}  // namespace morrow
