// Fixture for tests that call the search at a chosen node: a search driver
// of its own (depth limits only, a cleared table and ordering tables) and a
// fresh search stack.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/search_driver.h"

namespace morrow::test {

class SearchNodeTest : public ::testing::Test {
protected:
    void SetUp() override { initSearchStack(stack); }

    SearchStackEntry* entryAtPly(int ply) { return stack.root() + (ply - 1); }

    MainSearchWorker& worker() { return driver->worker; }
    SearchContext& context() { return driver->context; }
    TranspositionTable& table() { return driver->context.table; }
    void clearSearchState() { driver->clear(); }
    Position& setUpPosition(int width, int height, const std::vector<Stone>& xStones, const std::vector<Stone>& oStones,
                            Color toMove, Rule rule = Rule::ExactFive, Color black = Color::X) {
        return driver->setUpPosition(width, height, xStones, oStones, toMove, rule, black);
    }
    std::vector<RootMove> rootMovesOf(Position& pos) { return driver->rootMovesOf(pos); }
    DeepeningResult searchToDepth(Position& pos, int maxDepth) { return driver->searchToDepth(pos, maxDepth); }

    std::unique_ptr<SearchDriver> driver = newSearchDriver();
    SearchStack stack;
};

}  // namespace morrow::test
