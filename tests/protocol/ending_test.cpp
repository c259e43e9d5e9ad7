// How the process ends, through the real program: END and the end of the
// input stop any search at once, whatever clock the manager sent (a normal
// search printing its move first, a swap2 decision its answer, a ponder
// search nothing), and inside a list they end the process without an answer.
// The bounds on the exit are generous: before, these cases ran for minutes
// or days.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/temp_directory.h"
#include "support/engine_child.h"
#include "support/engine_process.h"

namespace morrow {
namespace {

using harness::InteractiveEngine;
using harness::isMoveLine;
using harness::TempDirectory;
using test::EngineRun;
using test::runEngineProcess;
using test::script;
using Lines = std::vector<std::string>;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The bound on an exit the tests wait for (three times longer under the
// sanitizers): far below what the searches below would take.
milliseconds exitBound() { return test::sanitizedBuild() ? seconds(15) : seconds(5); }

// What the engine answers last before it ends.
enum class Answer { None, Move, Decision };

bool answers(Answer answer, const std::string& line) {
    switch (answer) {
        case Answer::None: return false;
        case Answer::Move: return isMoveLine(line);
        case Answer::Decision: return line == "SWAP" || isMoveLine(line);
    }
    return false;
}

struct EndingCase {
    const char* name;
    Lines input;
    Lines expectedBefore;  // the lines in order, MESSAGE lines left out, up to the answer
    Answer answer;
};

class Ending : public ::testing::TestWithParam<EndingCase> {};

// The whole script is written at once, END (or the end of the input) right
// behind the command it interrupts.
TEST_P(Ending, TheProcessEndsAtOnce) {
    const EndingCase& c = GetParam();
    TempDirectory scratch;
    const EngineRun r = runEngineProcess(script(c.input), scratch.path(), {}, exitBound());
    ASSERT_FALSE(r.timedOut) << r.output;
    EXPECT_EQ(r.exitStatus, 0);
    Lines lines;
    for (const std::string& line : r.lines)
        if (line.rfind("MESSAGE", 0) != 0) lines.push_back(line);
    if (c.answer != Answer::None) {
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(answers(c.answer, lines.back())) << lines.back();
        lines.pop_back();
    }
    EXPECT_EQ(lines, c.expectedBefore);
}

// A turn time beyond 32 bits is taken as the longest the engine keeps,
// 2147483647 ms: 24 days.
const char* const kHugeTurn = "INFO timeout_turn 4294967296";
const Lines kSwap2Three = {"SWAP2BOARD", "7,7", "8,8", "8,6", "DONE"};

// A table laid out by hand:
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Inputs, Ending,
    ::testing::Values(
        // The reader stops after END, so ABOUT is never read.
        EndingCase{"EndInsideABlockList", {"START 15", "YXBLOCK", "END", "ABOUT"}, {"OK"}, Answer::None},
        // A position cut short is not searched.
        EndingCase{"EndInsideABoardList", {"START 15", "INFO timeout_turn 300", "BOARD", "7,7,2", "END"}, {"OK"},
                   Answer::None},
        EndingCase{"InputEndsInsideABoardList", {"START 15", "BOARD", "7,7,2"}, {"OK"}, Answer::None},
        EndingCase{"InputEndsInsideAList", {"START 15", "YXBOARD", "7,7,1"}, {"OK"}, Answer::None},
        // No clock sent: the search would go to depth 28.
        EndingCase{"EndStopsASearchWithoutAClock", {"START 15", "TURN 4,0", "END"}, {"OK"}, Answer::Move},
        EndingCase{"EndStopsANodeBoundSearch",
                   {"START 20", "INFO max_node 1000000000000", "TURN 10,10", "END"}, {"OK"}, Answer::Move},
        EndingCase{"EndStopsASearchOfAHugeTurnTime", {"START 15", kHugeTurn, "TURN 7,7", "END"}, {"OK"},
                   Answer::Move},
        EndingCase{"EndStopsASearchOfAHugeMatchClock",
                   {"START 15", kHugeTurn, "INFO timeout_match 2147483647", "INFO time_left 2147483647", "TURN 7,7",
                    "END"}, {"OK"}, Answer::Move},
        EndingCase{"InputEndStopsASearchOfAHugeTurnTime", {"START 15", kHugeTurn, "TURN 7,7"}, {"OK"},
                   Answer::Move},
        EndingCase{"EndWithACarriageReturnStopsTheSearch", {"START 15", kHugeTurn, "TURN 7,7", "END\r"}, {"OK"},
                   Answer::Move},
        EndingCase{"EndStopsASwap2Decision", test::concat({{"START 15", kHugeTurn}, kSwap2Three, {"END"}}), {"OK"},
                   Answer::Decision},
        EndingCase{"InputEndStopsASwap2Decision", test::concat({{"START 15", kHugeTurn}, kSwap2Three}), {"OK"},
                   Answer::Decision},
        // After its move the engine ponders until a command comes.
        EndingCase{"EndStopsAPonderSearch",
                   {"START 15", "INFO pondering 1", "INFO timeout_turn 300", "TURN 7,7", test::kAwaitMove, "END"},
                   {"OK"}, Answer::Move},
        EndingCase{"InputEndStopsAPonderSearch",
                   {"START 15", "INFO pondering 1", "INFO timeout_turn 300", "TURN 7,7", test::kAwaitMove},
                   {"OK"}, Answer::Move}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
// clang-format on

// END, or the input closed, once the search is known to run: its first
// iteration has been reported.
struct MidSearchCase {
    const char* name;
    Lines clock;
    bool closeInput;  // instead of END
};

class EndingMidSearch : public ::testing::TestWithParam<MidSearchCase> {};

TEST_P(EndingMidSearch, TheMoveComesFirstAndTheProcessEnds) {
    const MidSearchCase& c = GetParam();
    TempDirectory scratch;
    InteractiveEngine engine(test::startEngineChild(scratch.path()));
    ASSERT_TRUE(engine.started());
    // Realtime lines need the extended protocol (a YX command) and details.
    for (const Lines& part : {Lines{"START 15", "INFO show_detail 1", "YXSHOWFORBID"}, c.clock, Lines{"TURN 7,7"}})
        for (const std::string& line : part) engine.send(line);
    std::optional<std::string> line;
    while ((line = engine.readLine(seconds(20))) && line->rfind("MESSAGE REALTIME", 0) != 0) {}
    ASSERT_TRUE(line.has_value()) << "no iteration reported";
    if (c.closeInput)
        engine.closeInput();
    else
        engine.send("END");
    const auto deadline = InteractiveEngine::Clock::now() + exitBound();
    while ((line = engine.readLine(deadline)) && !isMoveLine(*line)) {}
    EXPECT_TRUE(line.has_value()) << "no move";
    EXPECT_EQ(engine.waitForExit(exitBound()), 0);
}

INSTANTIATE_TEST_SUITE_P(Clocks, EndingMidSearch,
                         ::testing::Values(MidSearchCase{"EndUnderAHugeTurnTime", {kHugeTurn}, false},
                                           MidSearchCase{"InputClosedUnderAHugeTurnTime", {kHugeTurn}, true},
                                           MidSearchCase{"EndUnderAHugeMatchClockOnTwoThreads",
                                                         {kHugeTurn, "INFO timeout_match 2147483647",
                                                          "INFO time_left 2147483647", "INFO thread_num 2"},
                                                         false},
                                           MidSearchCase{"EndWithoutAClock", {}, false},
                                           MidSearchCase{"InputClosedWithoutAClock", {}, true}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace morrow
