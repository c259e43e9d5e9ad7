// Fixture for tests that call the search at a chosen node: depth limits
// only, a cleared table and ordering tables and a fresh search stack.
#pragma once

#include <gtest/gtest.h>

#include "support/search_driver.h"

namespace morrow::test {

class SearchNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        useDepthLimits();
        clearSearchState();
        initSearchStack(stack);
    }
    void TearDown() override { useDepthLimits(); }

    SearchStackEntry* entryAtPly(int ply) { return stack.root() + (ply - 1); }

    SearchStack stack;
};

}  // namespace morrow::test
