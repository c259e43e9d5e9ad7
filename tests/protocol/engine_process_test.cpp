// Drives the real engine program through its standard input and output.
#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/network.h"
#include "board/position.h"
#include "harness/interactive_engine.h"
#include "harness/temp_directory.h"
#include "support/about_line.h"
#include "support/board_positions.h"
#include "support/engine_process.h"

namespace morrow {
namespace {

using test::EngineRun;
using test::runEngineProcess;
using test::script;
using harness::TempDirectory;
using Lines = std::vector<std::string>;

// GoogleTest builds a new fixture object for every test, so each one starts with its own scratch
// directory and nothing that one engine run leaves on disk can reach another test.
class EngineProcess : public ::testing::Test {
protected:
    // Runs the engine to its end and records a failure if it hits the time limit or exits with
    // anything but 0. The checks are EXPECT because the fatal ASSERT forms cannot be used in a
    // function that returns a value; the caller still gets the output and can compare it, so a
    // crash shows up both here and there.
    EngineRun run(const std::string& input, std::vector<std::string> arguments = {}) {
        EngineRun result = runEngineProcess(input, scratch.path(), std::move(arguments));
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitStatus, 0);
        return result;
    }
    // Joins the lines into one input text and starts the engine without arguments. Tests that pass
    // words on the command line call script() themselves and use the overload above.
    EngineRun run(const Lines& lines) { return run(script(lines)); }

    // Shared by all runs within one test. A file put there before the run, such as the weight file
    // or the plain file named log, is in place when the engine starts.
    TempDirectory scratch;  // the engine's working directory
};

// The key the engine shows in its board dump, from the library's own position.
std::uint64_t keyAfter(int width, int height, const std::vector<Move>& moves) {
    // The moves are made in list order and each carries its own colour, so the list must name the
    // same stones as the script under test. Computing the key here keeps fixed hash numbers out of
    // the expected dumps, but it relies on the engine and the test deriving the same key for the
    // same position.
    const auto pos = test::newPosition(width, height);
    for (Move m : moves) makeMove(*pos, m);
    return positionKey(*pos);
}

// One row of the tables below. The expected lines are compared with what runScript returns, not
// with raw output: a move must be written as kMove, and lines that runScript drops must not be
// listed.
struct ScriptCase {
    const char* name;
    Lines input;
    Lines expected;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of ScriptCase. Without it a failing case would be shown as a dump of the object's bytes instead
// of its name.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// Joins the scratch directory of EngineProcess with the table rows, so that all the script tables
// share a single test body.
class ScriptTest : public EngineProcess, public ::testing::WithParamInterface<ScriptCase> {};

// A script line that makes the test wait for the engine's move before it
// sends the rest: commands sent while the engine thinks would be refused.
const char* const kWaitForMove = "<wait>";
// Every move the engine answers with reads as this line: which square the
// search picks is not what these scripts test.
const char* const kMove = "MOVE";

// The lines a script prints, with the search's information and mood lines
// and the diagnostics of a refused stone left out, and every move replaced
// by kMove.
Lines runScript(const Lines& input, const std::filesystem::path& directory) {
    // Unlike run(), which hands over the whole input at once, this keeps a conversation open, so
    // that a script can stop and wait in the middle.
    harness::InteractiveEngine engine(test::startEngineChild(directory));
    using harness::isMoveLine;
    // Holds the output in the order it was read, still with the search lines and the real moves;
    // the filtering comes after the engine has exited.
    Lines printed;
    for (const std::string& line : input) {
        // Ordinary lines are sent without reading a reply, as many commands print nothing. Their
        // output is collected at the next wait or after the input is closed. The marker itself is
        // never sent to the engine.
        if (line != kWaitForMove) {
            engine.send(line);
            continue;
        }
        // Declared outside the loop because its last value is needed afterwards: it is either the
        // move or empty when no further line came. The 20 seconds apply to each line read, not to
        // the whole search, so an engine that keeps printing may take longer.
        std::optional<std::string> answer;
        while ((answer = engine.readLine(std::chrono::seconds(20))) && !isMoveLine(*answer)) printed.push_back(*answer);
        // A missing move is recorded as a failure but does not stop the script. The empty string
        // pushed below stands in its place, so the final comparison also shows where the move was
        // due.
        EXPECT_TRUE(answer.has_value()) << "no move";
        printed.push_back(answer.value_or(""));
    }
    // Most scripts have no END, so the end of input is what makes the engine finish. The remaining
    // output is read before waiting for the exit, since a child blocked on a full output pipe
    // could not exit.
    engine.closeInput();
    while (std::optional<std::string> line = engine.readLine(std::chrono::seconds(20))) printed.push_back(*line);
    // Catches an engine that printed all the right lines and then crashed or hung on the way out.
    EXPECT_EQ(engine.waitForExit(std::chrono::seconds(10)), 0);
    Lines kept;
    for (const std::string& line : printed) {
        // Calling rfind with position 0 tests only the start of the line. Just these two kinds of
        // MESSAGE are dropped, so replies such as "MESSAGE INFO HASH_SIZE 262144" stay, and so
        // does the ERROR line that follows the DEBUG dump of a refused stone.
        if (line.rfind("MESSAGE depth", 0) == 0 || line.rfind("MESSAGE :-", 0) == 0 || line.rfind("DEBUG ", 0) == 0)
            continue;
        // Replacing moves here, after all output is in, also covers a move that was printed
        // without a wait in the script.
        kept.push_back(isMoveLine(line) ? kMove : line);
    }
    return kept;
}

// The lists must match in length and order. A command that should be silent is therefore checked
// too, as one extra line from it fails the case.
TEST_P(ScriptTest, PrintsExactlyTheExpectedLines) {
    const ScriptCase& c = GetParam();
    EXPECT_EQ(runScript(c.input, scratch.path()), c.expected);
}

// The same reply serves an argument that is not a pair of numbers and a pair that lies off the
// board: "PLAY a,b" and, on a board of 15, "PLAY 15,0" both give it.
const char* const kBadCoordinates = "ERROR bad coordinates";
// START and RECTSTART share this reply, for a size out of range as well as for a missing or
// unreadable one: "START 4", "START" and "START X" all give it.
const char* const kBadSize = "ERROR size of the board";

// Board sizes are probed with PLAY on the far corners: a square off the
// board is "ERROR bad coordinates", a square on it is placed silently.
// A table laid out by hand:
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    BoardSize, ScriptTest,
    ::testing::Values(
        ScriptCase{"StartAcceptsFiveToTwenty",
                   {"START 15", "START 4", "START 21", "START 5", "START 20", "START -15", "START", "START X"},
                   {"OK", kBadSize, kBadSize, "OK", "OK", kBadSize, kBadSize, kBadSize}},
        ScriptCase{"StartBeforeYxTakesOnlyCommas",
                   {"START 15 20", "PLAY 14,14", "PLAY 15,0", "PLAY 0,15", "START 15,20"},
                   {"OK", kBadCoordinates, kBadCoordinates, kBadSize}},
        ScriptCase{"StartAfterYxTakesHeightThenWidth",
                   {"YXBLOCKRESET", "START 15 20", "PLAY 19,14", "PLAY 14,19", "START 15,20", "PLAY 19,14",
                    "PLAY 14,19", "START 15 21"},
                   {"OK", kBadCoordinates, "OK", kBadCoordinates, kBadSize}},
        ScriptCase{"UnknownYxWordIsNoYxCommand",
                   {"YXFOO", "START 15 20", "PLAY 14,14", "PLAY 19,0"},
                   {"UNKNOWN YXFOO", "OK", kBadCoordinates}},
        ScriptCase{"StartAndRestartKeepTheYxMode",
                   {"yxhashclear", "START 10", "RESTART", "START 10 12", "PLAY 11,9", "PLAY 9,11"},
                   {"OK", "OK", "OK", kBadCoordinates}},
        ScriptCase{"RectStartTakesWidthThenHeight",
                   {"RECTSTART 15,20", "PLAY 14,19", "PLAY 19,14", "RECTSTART 15 20", "RECTSTART 4,20",
                    "RECTSTART 20,21", "RECTSTART 10", "RECTSTART 10,10,10"},
                   {"OK", kBadCoordinates, kBadSize, kBadSize, kBadSize, kBadSize, kBadSize}},
        ScriptCase{"RefusedSizeKeepsTheBoard",
                   {"START 10", "START 30", "PLAY 9,9", "PLAY 10,0"},
                   {"OK", kBadSize, kBadCoordinates}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
// clang-format on

// A table laid out by hand:
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Coordinates, ScriptTest,
    ::testing::Values(
        // A TURN starts a search whatever its argument.
        ScriptCase{"TurnNeedsACommaPair",
                   {"START 15", "INFO MAX_DEPTH 2", "TURN 7 7", kWaitForMove, "TURN 15,3", kWaitForMove, "TURN -1,3",
                    kWaitForMove, "TURN 3", kWaitForMove, "TURN 1,2,3", kWaitForMove, "TURN", kWaitForMove,
                    "TURN 0,0", kWaitForMove},
                   {"OK", kBadCoordinates, kMove, kBadCoordinates, kMove, kBadCoordinates, kMove, kBadCoordinates,
                    kMove, kBadCoordinates, kMove, kBadCoordinates, kMove, kMove}},
        ScriptCase{"NumbersStopAtTheFirstNonDigit",
                   {"START 15", "PLAY 7x,7y", "PLAY  +1, 2", "PLAY ,,3,,,4,,", "PLAY 5,6,X", "TAKEBACK 5,6",
                    "TAKEBACK 3,4", "TAKEBACK 1,2", "TAKEBACK 7,7"},
                   {"OK", "OK", "OK", "OK", "OK"}},
        ScriptCase{"HugeNumbersNeverWrapIntoTheBoard",
                   {"START 15", "PLAY 4294967297,1", "PLAY 1,-4294967295", "PLAY 99999999999999999999999,1",
                    "PLAY -99999999999999999999999,1", "START 4294967311", "PLAY 1,18446744073709551617"},
                   {"OK", kBadCoordinates, kBadCoordinates, kBadCoordinates, kBadCoordinates, kBadSize,
                    kBadCoordinates}},
        ScriptCase{"PlayTurnAndPonderCheckTheirArgument",
                   {"START 15", "PLAY a,b", "TAKEBACK 1", "PONDER 7 7", "PONDER 20,1"},
                   {"OK", kBadCoordinates, kBadCoordinates, kBadCoordinates, kBadCoordinates}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
// clang-format on

// A table laid out by hand:
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Takeback, ScriptTest,
    ::testing::Values(
        ScriptCase{"UndoesTheLastStone",
                   {"START 15", "PLAY 7,7", "TAKEBACK 7,7", "TAKEBACK 7,7", "PLAY 7,7"},
                   {"OK", "OK", "ERROR takeback move [7,7]"}},
        ScriptCase{"RefusesAStoneThatIsNotTheLast",
                   {"START 15", "PLAY 1,1", "YXBOARD", "2,2,2", "DONE", "TAKEBACK 1,1", "TAKEBACK 2,2", "TAKEBACK 1,1",
                    "TAKEBACK 3,3"},
                   {"OK", "ERROR takeback move [1,1]", "OK", "OK", "ERROR takeback move [3,3]"}},
        ScriptCase{"OutsideTheBoardIsABadArgument",
                   {"START 15", "TAKEBACK 15,1"},
                   {"OK", kBadCoordinates}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
// clang-format on

const char* const kBoardLineError = "ERROR x,y,who or DONE expected after BOARD";
// YXBLOCKUNDO answers with this text as well, although it names only YXBLOCK. The error ends the
// list, so a DONE that follows is taken as a command and comes back as "UNKNOWN DONE".
const char* const kBlockLineError = "ERROR x,y or DONE expected after YXBLOCK";

// A table laid out by hand:
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    StoneLists, ScriptTest,
    ::testing::Values(
        ScriptCase{"BoardPlacesBothColours",
                   {"START 15", "INFO MAX_DEPTH 2", "BOARD", "1,1,1", "2,2,2", "DONE", kWaitForMove, "PLAY 1,1",
                    "PLAY 2,2"},
                   {"OK", kMove, "ERROR my move [1,1]", "ERROR my move [2,2]"}},
        ScriptCase{"DoneMayStandAnywhereInTheLine",
                   {"START 15", "YXBOARD", "1,1,1", "xxDONExx", "PLAY 1,2"},
                   {"OK"}},
        ScriptCase{"MalformedLineEndsTheList",
                   {"START 15", "YXBOARD", "1,1,1", "1,2", "3,3,2", "DONE", "TAKEBACK 1,1"},
                   {"OK", kBoardLineError, "UNKNOWN 3,3,2", "UNKNOWN DONE", "OK"}},
        ScriptCase{"EmptyLineIsMalformed",
                   {"START 15", "YXBOARD", "", "DONE"},
                   {"OK", kBoardLineError, "UNKNOWN DONE"}},
        ScriptCase{"OtherOwnerStopsSilently",
                   {"START 15", "BOARD", "1,1,3", kWaitForMove, "2,2,1", "DONE"},
                   {"OK", kMove, "UNKNOWN 2,2,1", "UNKNOWN DONE"}},
        ScriptCase{"ListsAddToTheBoard",
                   {"START 15", "PLAY 5,5", "YXBOARD", "6,6,2", "DONE", "TAKEBACK 6,6", "TAKEBACK 5,5"},
                   {"OK", "OK", "OK"}},
        ScriptCase{"BlockListReadsPairsUntilDone",
                   {"START 15", "YXBLOCK", "7,7", "1,1", "DONE", "YXBLOCKUNDO", "7,7", "DONE", "YXBLOCKRESET",
                    "YXBLOCK", "-1,99", "99999999999999999999,1", "DONE"},
                   {"OK"}},
        ScriptCase{"BlockListRejectsOtherLines",
                   {"YXBLOCK", "7,7", "7,7,7", "DONE", "YXBLOCKUNDO", "x", "DONE"},
                   {kBlockLineError, "UNKNOWN DONE", kBlockLineError, "UNKNOWN DONE"}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
// clang-format on

// The ponder answer decides what happens to the predicted stone, in the
// corner where the engine itself would not play. PLAY on the square shows
// whether it is taken ("ERROR my move") or free (placed silently, and a
// TAKEBACK of it as the last stone is "OK").
// A table laid out by hand:
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ponder, ScriptTest,
    ::testing::Values(
        ScriptCase{"PredictedReplyKeepsTheStone",
                   {"START 15", "INFO MAX_DEPTH 2", "PONDER 0,0", "TURN 0,0", kWaitForMove, "PLAY 0,0"},
                   {"OK", kMove, "ERROR my move [0,0]"}},
        ScriptCase{"OtherReplyTakesThePredictionBack",
                   {"START 15", "INFO MAX_DEPTH 2", "PONDER 0,0", "TURN 8,8", kWaitForMove, "PLAY 0,0", "TAKEBACK 0,0"},
                   {"OK", kMove, "OK"}},
        ScriptCase{"BadReplyIsReportedOnce",
                   {"START 15", "INFO MAX_DEPTH 2", "PONDER 0,0", "TURN 7 7", kWaitForMove, "PLAY 0,0", "TAKEBACK 0,0"},
                   {"OK", kBadCoordinates, kMove, "OK"}},
        ScriptCase{"OtherCommandTakesThePredictionBack",
                   {"START 15", "INFO MAX_DEPTH 2", "PONDER 0,0", "ABOUT_", "TURN 8,8", kWaitForMove, "PLAY 0,0",
                    "TAKEBACK 0,0"},
                   {"OK", "UNKNOWN ABOUT_", kMove, "OK"}},
        ScriptCase{"HashClearEndsThePonderSearchFirst",
                   {"START 15", "INFO MAX_DEPTH 2", "PONDER 0,0", "YXHASHCLEAR", "TURN 8,8", kWaitForMove, "PLAY 0,0",
                    "TAKEBACK 0,0"},
                   {"OK", kMove, "OK"}},
        ScriptCase{"InfoDoesNotEndPondering",
                   {"START 15", "INFO MAX_DEPTH 2", "PONDER 0,0", "INFO TIME_LEFT 1000", "TURN 8,8", kWaitForMove,
                    "PLAY 0,0", "TAKEBACK 0,0"},
                   {"OK", kMove, "OK"}},
        ScriptCase{"OccupiedSquareIsIgnored",
                   {"START 15", "INFO MAX_DEPTH 2", "PLAY 7,7", "PONDER 7,7", "TURN 8,8", kWaitForMove, "PLAY 7,7"},
                   {"OK", kMove, "ERROR my move [7,7]"}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
// clang-format on

// A table laid out by hand:
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    CommandWords, ScriptTest,
    ::testing::Values(
        ScriptCase{"UnknownWordsAreEchoedUpperCased",
                   {"hello world", "YXBOARDX", "STARTX 15", "", "   ", "TURN\t7,7", "  restart  "},
                   {"UNKNOWN HELLO WORLD", "UNKNOWN YXBOARDX", "UNKNOWN STARTX 15", "UNKNOWN ", "UNKNOWN ",
                    "UNKNOWN TURN\t7,7", "OK"}},
        ScriptCase{"EveryWordIsRecognised",
                   {"START 15", "EVAL", "PARAMS 1", "YXSWAP2STEP2", "YXHASHCLEAR", "YXSTOP", "YXBLOCKRESET",
                    "INFO RULE 1"},
                   {"OK"}},
        ScriptCase{"AnythingAfterEndIsNotRun",
                   {"ABOUT_", "END", "ABOUT_"},
                   {"UNKNOWN ABOUT_"}},
        ScriptCase{"EndWithATrailingBlankEnds",
                   {"END ", "ABOUT_"},
                   {}},
        ScriptCase{"InfoRepliesOnlyForHashSize",
                   {"INFO HASH_SIZE 100", "INFO HASH_SIZE 0", "info hash_size 300", "INFO HASH_SIZE4096",
                    "INFO HASH_SIZE", "INFO HASH_SIZE abc", "INFO MAX_MEMORY -5", "INFO MAX_MEMORY 0",
                    "INFO MAX_MEMORY 1000000000", "INFO TIMEOUT_TURN5000", "INFO PARAMS 11111 1 1111 1111 1 11 1 111111",
                    "INFO CAUTION_FACTOR 7", "INFO CAUTION_FACTOR -1", "INFO CAUTION_FACTOR 4", "INFO THREAD_NUM 8",
                    "INFO THREAD_NUM 0", "INFO PONDERING 1", "INFO NO_SUCH_KEY 5", "INFO", "INFO USEDATABASE 0"},
                   {"MESSAGE INFO HASH_SIZE 262144", "MESSAGE INFO HASH_SIZE 262144", "MESSAGE INFO HASH_SIZE 307200",
                    "MESSAGE INFO HASH_SIZE 4194304"}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
// clang-format on

// ABOUT is one identification line whose variant names the rule in force
// and the evaluation that plays it; YXSHOWINFO names the evaluation of
// every rule, the weight file's path included.
TEST_F(EngineProcess, AboutAndShowInfoNameTheEvaluation) {
    // The WEIGHTS case is given a copy of the built-in network, which is sure to be in a format
    // the engine can load and serves the same rules. Only the wording about the source of the
    // network should then differ.
    const std::span<const std::byte> builtIn = builtInNetworkFile();
    const std::string weights = (scratch.path() / "mine.mnet").string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the engine opens it. Binary mode keeps the bytes from being changed by
    // newline translation.
    std::ofstream(weights, std::ios::binary)
        .write(reinterpret_cast<const char*>(builtIn.data()), static_cast<std::streamsize>(builtIn.size()));
    // The words go on the engine's command line and the rule into INFO RULE. The variant is one
    // field of the ABOUT line; the evaluation is the tail of the last YXSHOWINFO line.
    struct Case {
        std::vector<std::string> words;
        const char* rule;
        std::string variant;
        std::string evaluation;
    };
    // The list of rules does not depend on the rule in force: it reads the same after INFO RULE 1
    // and INFO RULE 0, while the variant in ABOUT changes.
    const std::string networkRules = " for exact5, hand-written for freestyle, renju and caro";
    const Case cases[] = {
        {{}, "1", "ExactFive with the hand-written evaluation", "hand-written"},
        {{}, "4", "Renju with the hand-written evaluation", "hand-written"},
        {{"NETWORK"}, "1", "ExactFive with the built-in network", "the built-in network" + networkRules},
        // The built-in weights serve exact five alone.
        {{"NETWORK"}, "0", "Freestyle with the hand-written evaluation", "the built-in network" + networkRules},
        {{"WEIGHTS", weights}, "1", "ExactFive with a network file", "the network of " + weights + networkRules},
    };
    for (const Case& c : cases) {
        // The assertions sit in a loop, so without this trace a failure would not tell which rule
        // and which command-line word it belongs to.
        SCOPED_TRACE(std::string("INFO RULE ") + c.rule + (c.words.empty() ? "" : " after " + c.words.front()));
        const EngineRun result = run(script({std::string("INFO RULE ") + c.rule, "ABOUT", "YXSHOWINFO"}), c.words);
        ASSERT_EQ(result.lines.size(), 4u) << result.output;
        EXPECT_TRUE(test::isAboutLine(result.lines[0])) << result.lines[0];
        const auto fields = test::aboutFields(result.lines[0]);
        // Fatal for the same reason: the variant is read by position, as field 3 of 6.
        ASSERT_EQ(fields.size(), 6u);
        EXPECT_EQ(fields[3].second, c.variant);
        EXPECT_EQ(result.lines[3], "MESSAGE INFO EVALUATION " + c.evaluation);
    }
}

// The second stone is set through YXBOARD because its last number picks the colour: 2 gives O,
// while PLAY places X. The refused PLAY on the same square must leave the position as it was, so
// the key and "Ply 2" count just those two stones.
TEST_F(EngineProcess, RefusedStonePrintsTheBoardDump) {
    const std::string hash =
        std::to_string(keyAfter(6, 5, {makeMoveWord(makeSquare(1, 2), Color::X), makeMoveWord(makeSquare(3, 4), Color::O)}));
    // Squares are written column first: 1,2 is column 1 of row 2, and 3,4 is column 3 of row 4.
    // The two header lines always run to 20 columns, even on this board of width 6, while the rows
    // stop at the board's edge.
    const Lines expected = {
        "OK",
        "DEBUG make move [3,4] = 2048",
        "DEBUG Board CmdPut ERR, hash " + hash,
        "DEBUG Dim 6, 5, Ply 2",
        "DEBUG        a b c d e f g h i j k l m n o p q r s t",
        "DEBUG        0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9",
        "DEBUG Row 0  . . . . . .",
        "DEBUG Row 1  . . . . . .",
        "DEBUG Row 2  . X . . . .",
        "DEBUG Row 3  . . . . . .",
        "DEBUG Row 4  . . . O . .",
        "ERROR my move [3,4]",
    };
    EXPECT_EQ(run(Lines{"RECTSTART 6,5", "PLAY 1,2", "YXBOARD", "3,4,2", "DONE", "PLAY 3,4"}).lines, expected);
}

// Two stones are refused for different reasons, one on an occupied square and one off the board.
// Neither ends the list, in contrast to a malformed line, after which the following lines are read
// as commands.
TEST_F(EngineProcess, BoardListGoesOnAfterARefusedStone) {
    // Only the first stone counts, since neither refused one changes the position. The same dump
    // is thus expected twice.
    const std::string hash = std::to_string(keyAfter(5, 5, {makeMoveWord(makeSquare(3, 4), Color::X)}));
    const Lines dump = {
        "DEBUG Board CmdPut ERR, hash " + hash,
        "DEBUG Dim 5, 5, Ply 1",
        "DEBUG        a b c d e f g h i j k l m n o p q r s t",
        "DEBUG        0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9",
        "DEBUG Row 0  . . . . .",
        "DEBUG Row 1  . . . . .",
        "DEBUG Row 2  . . . . .",
        "DEBUG Row 3  . . . . .",
        "DEBUG Row 4  . . . X .",
    };
    Lines expected = {"OK", "DEBUG make move [3,4] = 1024"};
    expected.insert(expected.end(), dump.begin(), dump.end());
    expected.push_back("ERROR my move [3,4]");
    // Coordinates are read as 64-bit numbers, and one beyond that range stops at its end:
    // -99999999999999999999 becomes -9223372036854775808. The first, 4294967296, is 2 to the power
    // of 32 and must appear in full; cut to 32 bits it would be 0, a column on the board.
    expected.push_back("DEBUG check move [4294967296,-9223372036854775808]");
    expected.insert(expected.end(), dump.begin(), dump.end());
    expected.push_back("ERROR opponent's move [4294967296,-9223372036854775808]");
    expected.push_back("OK");  // the stone after the refused ones was placed
    // TAKEBACK accepts only the last stone, so its OK shows that 0,0 went on the board after both
    // refusals.
    const Lines input = {"START 5", "YXBOARD", "3,4,1", "3,4,1", "4294967296,-99999999999999999999,2",
                         "0,0,2",   "DONE",    "TAKEBACK 0,0"};
    EXPECT_EQ(run(input).lines, expected);
}

TEST_F(EngineProcess, CarriageReturnsAreTrimmed) {
    // Each line would go wrong in its own way if the carriage return stayed: the echo of "nope"
    // would contain it, and END would not be recognised, so that ABOUT_ would add one more line.
    const EngineRun result = run(std::string("START 10\r\nPLAY 1,1\r\nTAKEBACK 1,1\r\nnope\r\nEND\r\nABOUT_\r\n"));
    EXPECT_EQ(result.lines, (Lines{"OK", "OK", "UNKNOWN NOPE"}));
}

TEST_F(EngineProcess, GarbageBytesAreUnknownCommands) {
    // The length is given because the text holds a zero byte, at which a plain C string would stop
    // after "abc". It counts 4 raw bytes, a blank, 3 letters, the zero and 3 letters, 12 in all.
    // The blank also ends the \x80 escape, which would otherwise take in the letters "abc" as hex
    // digits.
    const std::string garbage("\xFF\xFE\x01\x80 abc\0def", 12);
    const EngineRun result = run(garbage + "\n");
    // Letters are upper-cased, also after the zero byte, and the other bytes come back unchanged.
    // The raw output is compared rather than the split lines, so the final newline is checked as
    // well.
    EXPECT_EQ(result.output, "UNKNOWN \xFF\xFE\x01\x80 ABC" + std::string("\0DEF", 4) + "\n");
}

TEST_F(EngineProcess, MegabyteLinesAreHandled) {
    // The loop makes 500000 numbers, a line of 1000005 characters. It is refused for having more
    // than two numbers; the size alone must not break the reading.
    std::string numbers = "PLAY ";
    for (int i = 0; i < 500000; ++i) numbers += "1,";
    // 1 << 20 is 1048576 letters, and the reply has to echo all of them, so a fixed-size buffer on
    // the way in or out would show here.
    const std::string letters(1 << 20, 'q');
    const EngineRun result = run(numbers + "\n" + letters + "\n");
    ASSERT_EQ(result.lines.size(), 2u);
    EXPECT_EQ(result.lines[0], kBadCoordinates);
    EXPECT_EQ(result.lines[1], "UNKNOWN " + std::string(1 << 20, 'Q'));
}

// Each pair leaves the board as it found it, which lets the next PLAY on 3,3 succeed. A command
// lost or run out of order would give an ERROR line instead of an OK.
TEST_F(EngineProcess, ABurstOfCommandsIsAnsweredInOrder) {
    std::string input;
    Lines expected;
    for (int i = 0; i < 3000; ++i) {
        input += i % 2 == 0 ? "PLAY 3,3\n" : "TAKEBACK 3,3\n";
        // PLAY is silent and only TAKEBACK answers, so 3000 commands give 1500 lines.
        if (i % 2 == 1) expected.push_back("OK");
    }
    EXPECT_EQ(run(input).lines, expected);
}

TEST_F(EngineProcess, InputEndingWithoutEndExitsCleanly) {
    // The last line lacks even its newline. PLAY prints nothing when it succeeds, so the single OK
    // belongs to START; run() checks that the exit status is 0.
    EXPECT_EQ(run(std::string("START 15\nPLAY 1,1")).lines, (Lines{"OK"}));
    // Here the input ends inside a stone list, before DONE. That must neither hang nor print the
    // error for a malformed line.
    EXPECT_EQ(run(std::string("YXBOARD\n1,1,1\n")).lines, Lines{});
}

TEST_F(EngineProcess, PrintsNothingUnaskedAndCreatesTheLogDirectory) {
    // This run has to come first, as it is the engine that creates the directory checked below.
    EXPECT_EQ(run(std::string()).output, "");
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() / "log"));
}

TEST_F(EngineProcess, CommandLineWordsAreAccepted) {
    // The words vary in case, "x" is no number for MULTIPV, and "pondering" comes last with
    // nothing after it. None of this may keep the engine from starting or add a line to its
    // output.
    const Lines words = {"debug", "Threads", "4", "MULTIPV", "x", "pondering"};
    EXPECT_EQ(run(script({"START 15"}), words).lines, Lines{"OK"});
}

// The benchmark searches for a good while; lines waiting on its input, each
// of which would get an answer, stay unread, and standard output stays empty.
TEST_F(EngineProcess, BenchModeReadsNoInput) {
    // Calls runEngineProcess directly because run() would count the time limit as a failure, and
    // here the benchmark is expected to be still searching after two seconds. If the input were
    // read, "ABOUT_" would be answered with "UNKNOWN ABOUT_".
    const EngineRun bench = runEngineProcess(script({"ABOUT", "ABOUT_"}), scratch.path(), {"bench"},
                                             std::chrono::seconds(2));
    EXPECT_EQ(bench.lines, Lines{});
}

TEST_F(EngineProcess, AFileNamedLogIsLeftAlone) {
    // The temporary stream closes at the end of the statement, so the file exists before the
    // engine starts and occupies the name it would use for its log directory.
    std::ofstream(scratch.path() / "log") << "x";
    // The reply shows that the engine goes on working when it cannot create that directory.
    EXPECT_EQ(run(Lines{"ABOUT_"}).lines, Lines{"UNKNOWN ABOUT_"});
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.path() / "log"));
}

}  // namespace
}  // namespace morrow
