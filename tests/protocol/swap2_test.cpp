// SWAP2BOARD: the proposed opening, the stage machine, the decisions on three
// and five stones and their time through the real program; the opening
// notation, the decision limits and the line evaluation inside the engine.
#include "protocol/swap2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/temp_directory.h"
#include "search/search_engine.h"
#include "support/board_positions.h"
#include "support/engine_child.h"

namespace morrow {
namespace {

using harness::InteractiveEngine;
using harness::isMoveLine;
using test::sanitizedBuild;
using harness::TempDirectory;
using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

// --- Inside the engine ---

std::string stonesText(const std::vector<Coordinates>& stones) {
    std::string text;
    for (const Coordinates& c : stones) {
        if (!text.empty()) text += ' ';
        text += std::to_string(c.x);
        text += ',';
        text += std::to_string(c.y);
    }
    return text;
}

TEST(OpeningStones, RowFromTheLetterColumnCountedFromTheRight) {
    struct Case {
        std::string_view text;
        int width, height;
        std::string stones;
    };
    for (const Case& c : {
             Case{"h1h15i1", 15, 15, "14,7 0,7 14,8"},
             Case{"g3h3i3", 15, 15, "12,6 12,7 12,8"},
             Case{"h8h5h3", 20, 20, "12,7 15,7 17,7"},
             Case{"H8h5H3", 16, 10, "8,7 11,7 13,7"},
             // A number beyond the width or a row beyond the height ends the list.
             Case{"h1h15i1", 8, 8, "7,7"},
             Case{"g3h3i3", 8, 8, "5,6 5,7"},
             Case{"h8h5h3", 7, 7, ""},
             // So does the first character that is not a letter.
             Case{"g3-h3i3", 15, 15, "12,6"},
             Case{"a20b123", 20, 20, "0,0 8,1"},
         }) {
        SCOPED_TRACE(std::string(c.text) + " on " + std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(stonesText(openingStones(c.text, c.width, c.height)), c.stones);
    }
}

TEST(DecisionLimits, ShareOfTheTurnAndTheClockLessTheirMargins) {
    struct Case {
        std::int32_t turnTime, matchTime, timeLeft;
        int plies;
        std::int32_t searchTurn, searchLeft;
    };
    for (const Case& c : {
             Case{5000, 180000, 100000, 4, 990, 99990},
             Case{7000, 180000, 100000, 6, 990, 99990},
             // No time given: the time manager's shortest search.
             Case{0, 0, 0, 4, 0, 0},
             // A turn time without a match clock bounds the decision alone.
             Case{5000, 0, 0, 4, 990, 990},
             // A match clock that has run out does not wait for the turn time.
             Case{5000, 180000, 0, 4, 990, 0},
             Case{40, 0, 5, 4, 0, 0},
         }) {
        Settings settings;
        settings.turnTime = c.turnTime;
        settings.matchTime = c.matchTime;
        settings.timeLeft = c.timeLeft;
        const SearchLimits limits = decisionLimits(settings, c.plies, 1234);
        EXPECT_EQ(limits.startTime, 1234);
        EXPECT_EQ(limits.turnTime, c.searchTurn);
        EXPECT_EQ(limits.timeLeft, c.searchLeft);
        EXPECT_EQ(limits.depthLimit, 0);
        EXPECT_EQ(limits.nodeLimit, 0);
        EXPECT_TRUE(limits.excludedSquares.empty());
    }
}

// The move a decision plays belongs to the position it was asked about, not
// to the end of the line it judged: here X must block O's open three.
TEST(EvaluateLine, MoveIsTheAnswerToTheCurrentPosition) {
    SearchEngine engine(1);
    const auto owned = test::positionWith(15, 15, Color::X, {{7, 9}, {9, 10}}, {{7, 7}, {8, 7}, {9, 7}}, Color::X);
    Settings settings;
    settings.turnTime = 700;
    const LineVerdict verdict = evaluateLine(engine, *owned, decisionLimits(settings, 6, steadyClockMs()),
                                             decisionShareMs(settings, 6), 6, [] { return false; });
    const Square sq = moveSquare(verdict.move);
    EXPECT_TRUE(sq == makeSquare(6, 7) || sq == makeSquare(10, 7)) << squareX(sq) << "," << squareY(sq);
    // The game itself is untouched.
    EXPECT_EQ(owned->stoneCount, 5u);
}

// --- Through the real program ---

class Swap2Board : public ::testing::Test {
protected:
    TempDirectory scratch;
    InteractiveEngine engine{test::startEngineChild(scratch.path())};

    void SetUp() override { ASSERT_TRUE(engine.started()); }

    void send(const Lines& lines) {
        for (const std::string& line : lines) engine.send(line);
    }
    std::optional<std::string> answer() { return engine.readLine(milliseconds(20000)); }

    // Nothing was printed since the last answer: the next line is ABOUT's.
    void expectSilence() {
        engine.send("ABOUT");
        const std::optional<std::string> line = answer();
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->rfind("name=\"", 0), 0u) << *line;
    }

    // The answer to a decision: SWAP, or a move that is now the engine's
    // stone (playing there again is refused with the square's content).
    void expectDecision(const Lines& listed) {
        const std::optional<std::string> decision = answer();
        ASSERT_TRUE(decision.has_value());
        if (*decision == "SWAP") return;
        ASSERT_TRUE(isMoveLine(*decision)) << *decision;
        for (const std::string& stone : listed) EXPECT_NE(*decision, stone);
        engine.send("PLAY " + *decision);
        std::optional<std::string> line;
        while ((line = answer()) && line->rfind("DEBUG make move", 0) != 0) {
        }
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(*line, "DEBUG make move [" + *decision + "] = 1024");
        while ((line = answer()) && line->rfind("ERROR my move", 0) != 0) {
        }
    }
};

Lines swap2Board(const Lines& stones) {
    Lines lines{"SWAP2BOARD"};
    lines.insert(lines.end(), stones.begin(), stones.end());
    lines.push_back("DONE");
    return lines;
}

const Lines kThreeStones = {"7,7", "8,8", "8,6"};
const Lines kFiveStones = {"7,7", "8,8", "8,6", "6,8", "9,5"};

struct BoardSize {
    std::string start;
    int width, height;
};

void PrintTo(const BoardSize& board, std::ostream* os) { *os << board.start; }

class Swap2Proposal : public Swap2Board, public ::testing::WithParamInterface<BoardSize> {};

TEST_P(Swap2Proposal, OneOfTheOpeningsOnceWithoutPlacingIt) {
    const BoardSize& board = GetParam();
    send({board.start});
    EXPECT_EQ(answer(), std::optional<std::string>("OK"));
    send(swap2Board({}));
    const std::optional<std::string> proposal = answer();
    ASSERT_TRUE(proposal.has_value());
    std::set<std::string> expected;
    for (std::string_view opening : kProposedOpenings)
        expected.insert(stonesText(openingStones(opening, board.width, board.height)));
    EXPECT_EQ(expected.count(*proposal), 1u) << *proposal;

    // The proposed squares are still empty: the engine may play there.
    std::istringstream squares(*proposal);
    for (std::string square; squares >> square;) engine.send("PLAY " + square);
    // A second empty list asks for nothing.
    send(swap2Board({}));
    expectSilence();
}

INSTANTIATE_TEST_SUITE_P(Boards, Swap2Proposal,
                         ::testing::Values(BoardSize{"START 15", 15, 15}, BoardSize{"START 20", 20, 20},
                                           BoardSize{"RECTSTART 16,10", 16, 10}));

TEST_F(Swap2Board, ThreeStonesThenFiveAreDecidedOnce) {
    send({"START 15", "INFO timeout_turn 1000", "INFO time_left 100000"});
    EXPECT_EQ(answer(), std::optional<std::string>("OK"));
    send(swap2Board(kThreeStones));
    expectDecision(kThreeStones);

    // Five stones on a new board after three: decided.
    send({"START 15"});
    EXPECT_EQ(answer(), std::optional<std::string>("OK"));
    send(swap2Board(kFiveStones));
    expectDecision(kFiveStones);

    // Any further list, of three or five or none, asks for nothing.
    for (const Lines& stones : {kThreeStones, kFiveStones, Lines{}}) {
        send({"START 15"});
        EXPECT_EQ(answer(), std::optional<std::string>("OK"));
        send(swap2Board(stones));
        expectSilence();
    }
}

TEST_F(Swap2Board, ListsOfOtherLengthsAskForNothing) {
    // Five stones without three before them, then three after that.
    send({"START 15", "INFO timeout_turn 500"});
    EXPECT_EQ(answer(), std::optional<std::string>("OK"));
    send(swap2Board(kFiveStones));
    expectSilence();
    send({"START 15"});
    EXPECT_EQ(answer(), std::optional<std::string>("OK"));
    send(swap2Board(kThreeStones));
    expectSilence();
}

TEST_F(Swap2Board, MalformedLineEndsTheListAndIsConsumed) {
    for (const char* bad : {"7,7,1", "HELLO", ""}) {
        SCOPED_TRACE(bad);
        send({"START 15", "SWAP2BOARD", "7,7", bad, "8,8", "DONE"});
        EXPECT_EQ(answer(), std::optional<std::string>("OK"));
        EXPECT_EQ(answer(), std::optional<std::string>("ERROR x,y or DONE expected after SWAP2BOARD"));
        // The lines after it are commands again; the stone before it stays.
        EXPECT_EQ(answer(), std::optional<std::string>("UNKNOWN 8,8"));
        EXPECT_EQ(answer(), std::optional<std::string>("UNKNOWN DONE"));
        send({"PLAY 7,7"});
        EXPECT_EQ(answer(), std::optional<std::string>("DEBUG make move [7,7] = 2048"));
        engine.readUntilQuiet(milliseconds(300));
    }
    // The error left the stage at "nothing to do": three stones ask for nothing.
    send({"START 15"});
    EXPECT_EQ(answer(), std::optional<std::string>("OK"));
    send(swap2Board(kThreeStones));
    expectSilence();
}

// The decision runs several searches; together they stay within the turn
// time the manager gave, with or without a match clock.
class Swap2Timing : public Swap2Board, public ::testing::WithParamInterface<bool> {};

TEST_P(Swap2Timing, DecisionAnswersWithinTheTurnTime) {
    const int turnMs = 1000;
    const milliseconds tolerance(sanitizedBuild() ? 600 : 250);
    send({"START 20", "INFO timeout_turn " + std::to_string(turnMs)});
    if (GetParam()) send({"INFO timeout_match 600000", "INFO time_left 600000"});
    EXPECT_EQ(answer(), std::optional<std::string>("OK"));
    send({"SWAP2BOARD", "9,9", "10,10", "10,8"});
    const auto sent = InteractiveEngine::Clock::now();
    send({"DONE"});
    const std::optional<std::string> decision = answer();
    const auto took = std::chrono::duration_cast<milliseconds>(InteractiveEngine::Clock::now() - sent);
    ASSERT_TRUE(decision.has_value());
    EXPECT_TRUE(*decision == "SWAP" || isMoveLine(*decision)) << *decision;
    EXPECT_LE(took.count(), (milliseconds(turnMs) + tolerance).count());
}

INSTANTIATE_TEST_SUITE_P(Clocks, Swap2Timing, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& paramInfo) {
                             return paramInfo.param ? "MatchClock" : "TurnTimeOnly";
                         });

}  // namespace
}  // namespace morrow
