// How the process ends, through the real program: END or the end of the
// input inside a list ends it as END does, and END during a search that no
// clock bounds stops that search, prints its move and ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/temp_directory.h"
#include "support/engine_process.h"

namespace morrow {
namespace {

using test::EngineRun;
using harness::isMoveLine;
using test::runEngineProcess;
using test::script;
using harness::TempDirectory;
using Lines = std::vector<std::string>;

struct EndingCase {
    const char* name;
    Lines input;
    Lines expectedBeforeMove;  // the lines in order, up to an optional move
    bool move;                 // a move line ends the output
};

class Ending : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Ending, TheProcessEndsAtOnce) {
    const EndingCase& c = GetParam();
    TempDirectory scratch;
    // Far below what a depth-28 search or a forgotten list would take.
    const EngineRun r = runEngineProcess(script(c.input), scratch.path(), {}, std::chrono::seconds(15));
    ASSERT_FALSE(r.timedOut) << r.output;
    EXPECT_EQ(r.exitStatus, 0);
    Lines lines;
    for (const std::string& line : r.lines)
        if (line.rfind("MESSAGE", 0) != 0) lines.push_back(line);
    if (c.move) {
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(isMoveLine(lines.back())) << lines.back();
        lines.pop_back();
    }
    EXPECT_EQ(lines, c.expectedBeforeMove);
}

// A table laid out by hand:
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Inputs, Ending,
    ::testing::Values(
        // The reader stops after END, so ABOUT is never read.
        EndingCase{"EndInsideABlockList", {"START 15", "YXBLOCK", "END", "ABOUT"},
                   {"OK", "ERROR x,y or DONE expected after YXBLOCK"}, false},
        EndingCase{"EndInsideABoardList", {"START 15", "INFO timeout_turn 300", "BOARD", "7,7,2", "END"},
                   {"OK", "ERROR x,y,who or DONE expected after BOARD"}, true},
        EndingCase{"InputEndsInsideAList", {"START 15", "YXBOARD", "7,7,1"}, {"OK"}, false},
        // No clock sent: the search would go to depth 28.
        EndingCase{"EndStopsASearchWithoutAClock", {"START 15", "TURN 4,0", "END"}, {"OK"}, true},
        EndingCase{"EndStopsANodeBoundSearch",
                   {"START 20", "INFO max_node 1000000000000", "TURN 10,10", "END"}, {"OK"}, true}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
// clang-format on

}  // namespace
}  // namespace morrow
