// The engine thinking, through the real program: the information line, the
// realtime lines, N-best reports, the search-mode gate, YXSTOP, END during a
// search, pondering and the information commands.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/temp_directory.h"
#include "support/engine_process.h"
#include "support/variation_text.h"

namespace morrow {
namespace {

using test::concat;
using test::EngineRun;
using harness::InteractiveEngine;
using test::runEngineProcess;
using test::script;
using harness::TempDirectory;
using test::isNumber;
using test::isPvMove;
using test::predictedReply;
using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

// An opening on 15 x 15 as BOARD lines (x,y,who), engine to move: open
// enough that no search proves a result within a second.
const Lines kMiddleGameBoard = {"BOARD", "7,7,1", "8,8,2", "8,6,1", "6,8,2", "DONE"};
const std::string kBoardSquares = "7,7 8,8 8,6 6,8";

bool isMove(const std::string& line) { return harness::isMoveLine(line); }

// A move that is on the 15 x 15 board and not one of the stones set up.
void expectFreeSquare(const std::string& move) {
    ASSERT_TRUE(isMove(move)) << move;
    const int x = std::stoi(move.substr(0, move.find(',')));
    const int y = std::stoi(move.substr(move.find(',') + 1));
    EXPECT_LT(x, 15);
    EXPECT_LT(y, 15);
    EXPECT_EQ((" " + kBoardSquares + " ").find(" " + move + " "), std::string::npos) << move << " is taken";
}

// The information line: depth and selective depth, an optional multipv, the
// score (with an optional bound), nodes with their suffix, speed, time and
// a variation of at least one move.
bool isInfoLine(const std::string& line, bool extended) {
    std::istringstream in(line);
    std::vector<std::string> t;
    for (std::string token; in >> token;) t.push_back(token);
    std::size_t i = 0;
    auto take = [&](const char* word) { return i < t.size() && t[i++] == word; };
    auto next = [&]() -> std::string { return i < t.size() ? t[i++] : std::string(); };
    if (!take("MESSAGE") || !take("depth")) return false;
    const std::string depths = next();
    const std::size_t dash = depths.find('-');
    if (dash == std::string::npos || !isNumber(depths.substr(0, dash)) || !isNumber(depths.substr(dash + 1)))
        return false;
    if (i < t.size() && t[i] == "multipv" && (++i, !isNumber(next()))) return false;
    if (!take("ev")) return false;
    const std::string value = next();
    const bool mate = value.size() > 2 && (value[0] == '+' || value[0] == '-') && value[1] == 'M' && isNumber(value, 2);
    if (!mate && !isNumber(value, value.rfind('-', 0) == 0 ? 1 : 0)) return false;
    if (i < t.size() && (t[i] == "lowerbound" || t[i] == "upperbound")) ++i;
    if (!take("n")) return false;
    std::string nodes = next();
    if (!nodes.empty() && (nodes.back() == 'k' || nodes.back() == 'M' || nodes.back() == 'G')) nodes.pop_back();
    if (!isNumber(nodes) || !take("n/ms") || !isNumber(next()) || !take("tm") || !isNumber(next()) || !take("pv"))
        return false;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (!isPvMove(t[i], extended)) return false;
    return true;
}

class Thinking : public ::testing::Test {
protected:
    EngineRun run(const Lines& lines) {
        EngineRun result = runEngineProcess(script(lines), scratch.path());
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitStatus, 0);
        return result;
    }
    TempDirectory scratch;
};

TEST_F(Thinking, EmptyBoardPlaysTheCentre) {
    for (const auto& [size, centre] : {std::pair{15, "7,7"}, std::pair{20, "10,10"}, std::pair{6, "3,3"}}) {
        const EngineRun r = run({"START " + std::to_string(size), "BEGIN", test::kAwaitMove, "END"});
        ASSERT_GE(r.lines.size(), 3u);
        EXPECT_EQ(r.lines.back(), centre);
        EXPECT_TRUE(isInfoLine(r.lines[r.lines.size() - 2], false)) << r.lines[r.lines.size() - 2];
    }
}

// The report of one search, in both notations, as one or several lines.
struct ReportCase {
    const char* name;
    Lines before;       // commands between START and the board
    std::size_t lines;  // information lines expected before the move
    bool extended;
};

TEST_F(Thinking, InformationLineBeforeTheMove) {
    const ReportCase cases[] = {
        {"one line", {}, 1, false},
        {"after a YX command the variation is in letter-number notation", {"YXSHOWFORBID"}, 1, true},
        {"YXNBEST 3 reports three lines", {}, 3, false},
        {"YXNBEST 3 on four threads", {"INFO thread_num 4"}, 3, false},
        {"one line from two threads", {"INFO thread_num 2"}, 1, false},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        Lines input = concat({{"START 15", "INFO timeout_turn 400", "INFO time_left 100000"}, c.before});
        if (c.lines == 3) {
            input = concat({input,
                            {"YXBOARD"},
                            Lines(kMiddleGameBoard.begin() + 1, kMiddleGameBoard.end()),
                            {"YXNBEST 3", test::kAwaitMove, "END"}});
        } else {
            input = concat({input, kMiddleGameBoard, {test::kAwaitMove, "END"}});
        }
        const EngineRun r = run(input);
        Lines info;
        for (const std::string& line : r.lines)
            if (line.rfind("MESSAGE depth", 0) == 0) info.push_back(line);
        ASSERT_EQ(info.size(), c.lines);
        for (std::size_t i = 0; i < info.size(); ++i) {
            EXPECT_TRUE(isInfoLine(info[i], c.extended || c.lines == 3)) << info[i];
            if (c.lines > 1)
                EXPECT_NE(info[i].find(" multipv " + std::to_string(i + 1) + " "), std::string::npos) << info[i];
            else
                EXPECT_EQ(info[i].find("multipv"), std::string::npos) << info[i];
        }
        expectFreeSquare(r.lines.back());
    }
}

// Reads up to the move; the lines before it, less the mood lines (":-O" and
// the like), which depend on how the score moved since the last move.
Lines readToMove(InteractiveEngine& engine, std::string& move) {
    Lines before;
    while (std::optional<std::string> line = engine.readLine(milliseconds(20000))) {
        if (isMove(*line)) {
            move = *line;
            return before;
        }
        if (line->rfind("MESSAGE :-", 0) != 0) before.push_back(*line);
    }
    ADD_FAILURE() << "no move";
    return before;
}

TEST_F(Thinking, BestCountErrorsKeepTheOldCountAndStillSearch) {
    InteractiveEngine engine(test::startEngineChild(scratch.path()));
    ASSERT_TRUE(engine.started());
    engine.send("INFO timeout_turn 200");
    engine.send("INFO time_left 100000");
    // Each search starts from the same opening, where the engine has more
    // than two moves to choose from.
    auto searchOpening = [&](const std::string& command) {
        engine.send("START 15");
        engine.send("YXBOARD");
        for (auto it = kMiddleGameBoard.begin() + 1; it != kMiddleGameBoard.end(); ++it) engine.send(*it);
        engine.send(command);
        std::string move;
        Lines report = readToMove(engine, move);
        // A slow engine may miss the deadline: a failure, not a crash.
        if (report.empty()) {
            ADD_FAILURE() << "no answer to " << command;
            return report;
        }
        EXPECT_EQ(report.front(), "OK");
        report.erase(report.begin());
        return report;
    };
    Lines report = searchOpening("YXNBEST 2");
    ASSERT_EQ(report.size(), 2u);
    for (const char* bad : {"YXNBEST 0", "YXNBEST x", "YXNBEST -2", "YXNBEST 2,3", "YXNBEST"}) {
        SCOPED_TRACE(bad);
        report = searchOpening(bad);
        ASSERT_EQ(report.size(), 3u);
        EXPECT_EQ(report[0], "ERROR bad PV count");
        for (int i = 1; i <= 2; ++i) {
            EXPECT_TRUE(isInfoLine(report[i], true)) << report[i];
            EXPECT_NE(report[i].find(" multipv " + std::to_string(i) + " "), std::string::npos) << report[i];
        }
    }
    // A count beyond 32 bits keeps its size rather than wrapping to 0: every
    // root move is reported.
    report = searchOpening("YXNBEST 4294967296");
    EXPECT_GT(report.size(), 2u);
    engine.send("END");
    EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
}

TEST_F(Thinking, InformationCommands) {
    const EngineRun r = run({"START 15", "YXSHOWINFO", "YXSHOWFORBID", "EVAL", "PLAY 7,7", "YXSHOWFORBID", "END"});
    EXPECT_EQ(r.lines, (Lines{"OK", "MESSAGE INFO MAX_THREAD_NUM 64", "MESSAGE INFO MAX_HASH_SIZE 26",
                              "MESSAGE INFO EVALUATION hand-written", "FORBID .", "FORBID ."}));
}

TEST_F(Thinking, SearchModeRefusesCommandsAndYxStopEndsTheSearch) {
    for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    const EngineRun r = run(concat({{"START 15", "INFO timeout_turn 20000", "INFO time_left 10000000",
                                     std::string("INFO thread_num ") + threads},
                                    kMiddleGameBoard,
                                    {"START 15", "turn 3,3", "INFO SHOW_DETAIL 1", "ABOUT", "YXSTOP", "END"}}));
    const Lines refused = {"MESSAGE : BAD COMMAND START 15 IN SEARCH MODE",
                           "MESSAGE : BAD COMMAND TURN 3,3 IN SEARCH MODE",
                           "MESSAGE : BAD COMMAND INFO SHOW_DETAIL 1 IN SEARCH MODE",
                           "MESSAGE : BAD COMMAND ABOUT IN SEARCH MODE"};
    ASSERT_GE(r.lines.size(), 7u);
    EXPECT_EQ(r.lines[0], "OK");
    EXPECT_EQ(Lines(r.lines.begin() + 1, r.lines.begin() + 5), refused);
    // YXSTOP prints nothing itself; the search ends with its report and move.
    EXPECT_TRUE(isInfoLine(r.lines[5], false)) << r.lines[5];
    expectFreeSquare(r.lines[6]);
    EXPECT_EQ(r.lines.size(), 7u);
    }
}

// A search's request to ponder waits behind the lines that came before it.
// When one of them began another search (PONDER waits for the search, then
// ponders on a reply of its own), the request is out of date and dropped:
// the command loop never waits for a ponder search, which ends only when a
// command ends it.
TEST_F(Thinking, ARequestToPonderOfAnEarlierSearchIsDropped) {
    InteractiveEngine engine(test::startEngineChild(scratch.path()));
    ASSERT_TRUE(engine.started());
    for (const std::string& line :
         concat({{"INFO pondering 1", "START 15", "INFO timeout_turn 300"}, kMiddleGameBoard, {"PONDER 3,3"}}))
        engine.send(line);
    const auto nextMove = [&engine] {
        std::optional<std::string> line;
        while ((line = engine.readLine(milliseconds(20000))) && !isMove(*line)) {}
        return line;
    };
    expectFreeSquare(nextMove().value_or("no move"));
    // The reply PONDER named: its search goes on as the search of this turn.
    engine.send("TURN 3,3");
    EXPECT_TRUE(nextMove().has_value()) << "TURN was not taken";
    engine.send("END");
    EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
}

TEST_F(Thinking, EndDuringASearchPrintsTheMoveFirst) {
    for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(std::string(threads) + " threads");
        const EngineRun r = run(concat({{"START 15", "INFO timeout_turn 500", "INFO time_left 100000",
                                         std::string("INFO thread_num ") + threads},
                                        kMiddleGameBoard,
                                        {"END"}}));
        ASSERT_EQ(r.lines.size(), 3u);
        EXPECT_TRUE(isInfoLine(r.lines[1], false)) << r.lines[1];
        expectFreeSquare(r.lines[2]);
    }
}

TEST_F(Thinking, RealtimeLinesOnlyWithShowDetailUnderTheExtendedProtocol) {
    struct Case {
        const char* name;
        Lines settings;
        bool realtime;
    };
    const Case cases[] = {
        {"show detail and a YX command", {"INFO show_detail 1", "YXSHOWFORBID"}, true},
        {"show detail without a YX command", {"INFO show_detail 1"}, false},
        {"a YX command without show detail", {"YXSHOWFORBID"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineRun r = run(concat({{"START 15", "INFO timeout_turn 300", "INFO time_left 100000"},
                                        c.settings,
                                        kMiddleGameBoard,
                                        {test::kAwaitMove, "END"}}));
        Lines body;
        for (const std::string& line : r.lines)
            if (line.rfind("MESSAGE", 0) == 0 || isMove(line)) body.push_back(line);
        ASSERT_GE(body.size(), 2u);
        expectFreeSquare(body.back());
        const bool extended = c.settings.back().rfind("YX", 0) == 0;
        EXPECT_TRUE(isInfoLine(body[body.size() - 2], extended)) << body[body.size() - 2];
        const Lines iterations(body.begin(), body.end() - 2);
        if (!c.realtime) {
            EXPECT_TRUE(iterations.empty());
            continue;
        }
        // Each iteration: its information line, the refresh and the best move.
        ASSERT_FALSE(iterations.empty());
        ASSERT_EQ(iterations.size() % 3, 0u);
        for (std::size_t i = 0; i < iterations.size(); i += 3) {
            EXPECT_TRUE(isInfoLine(iterations[i], true)) << iterations[i];
            EXPECT_EQ(iterations[i + 1], "MESSAGE REALTIME REFRESH");
            const std::string best = "MESSAGE REALTIME BEST ";
            EXPECT_TRUE(iterations[i + 2].rfind(best, 0) == 0 && isMove(iterations[i + 2].substr(best.size())))
                << iterations[i + 2];
        }
        EXPECT_EQ(iterations.back(), "MESSAGE REALTIME BEST " + body.back());
    }
}

// Pondering through a live process: after its move the engine thinks about
// the reply it expects. The manager's TURN with that reply lets the search
// go on; any other reply takes the predicted stone back.

// Sets up the middle game with pondering on and reads the engine's move; the
// engine then ponders on the reply its last information line predicts.
struct PonderStart {
    std::string move;
    std::pair<int, int> predicted;
};

std::optional<PonderStart> startPondering(InteractiveEngine& engine, InteractiveEngine::Clock::time_point deadline,
                                         int threads) {
    for (const char* line : {"START 15", "INFO timeout_turn 300", "INFO time_left 1000000", "INFO pondering 1"})
        engine.send(line);
    engine.send("INFO thread_num " + std::to_string(threads));
    if (engine.readLine(deadline) != std::optional<std::string>("OK")) return std::nullopt;
    for (const std::string& line : kMiddleGameBoard) engine.send(line);
    std::string lastInfo;
    std::optional<std::string> move;
    while ((move = engine.readLine(deadline)) && !isMove(*move)) lastInfo = *move;
    if (!move) return std::nullopt;
    const std::optional<std::pair<int, int>> predicted = predictedReply(lastInfo);
    if (!predicted) return std::nullopt;
    return PonderStart{*move, *predicted};
}

// The cell of the board dump that a refused stone on an occupied square
// prints: " O", " X" or " ." for the square (x, y).
std::optional<std::string> dumpedCell(InteractiveEngine& engine, const std::string& occupied, std::pair<int, int> square,
                                      InteractiveEngine::Clock::time_point deadline) {
    engine.send("PLAY " + occupied);
    std::optional<std::string> row;
    const std::string rowPrefix = "DEBUG Row " + std::to_string(square.second) + " ";
    while ((row = engine.readLine(deadline)) && row->rfind(rowPrefix, 0) != 0) {
    }
    if (!row) return std::nullopt;
    return row->substr(rowPrefix.size() + 2 * static_cast<std::size_t>(square.first), 2);
}

// An engine that has played its move in the middle game and ponders.
class PonderingEngine : public ::testing::Test {
protected:
    static InteractiveEngine::Clock::time_point deadline() {
        return InteractiveEngine::Clock::now() + milliseconds(20000);
    }
    void SetUp() override {
        ASSERT_TRUE(engine.started());
        ponder = startPondering(engine, deadline(), threads());
        ASSERT_TRUE(ponder.has_value()) << "no move with an expected reply";
    }
    virtual int threads() const { return 1; }
    void TearDown() override {
        engine.send("END");
        EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
    }
    TempDirectory scratch;
    InteractiveEngine engine{test::startEngineChild(scratch.path())};
    std::optional<PonderStart> ponder;
};

struct PonderCase {
    bool hit;     // the manager's reply is the predicted one
    int threads;  // search threads of the engine
};

class Pondering : public PonderingEngine, public ::testing::WithParamInterface<PonderCase> {
protected:
    int threads() const override { return GetParam().threads; }
};

TEST_P(Pondering, HitKeepsThePredictedStoneMissTakesItBack) {
    const bool hit = GetParam().hit;
    const std::pair<int, int> predicted = ponder->predicted;

    // While it ponders: settings are taken, and a resize of the table waits
    // for the search to end.
    engine.send("INFO time_left 999000");
    engine.send("INFO hash_size 1024");
    EXPECT_EQ(engine.readLine(deadline()), std::optional<std::string>("MESSAGE INFO HASH_SIZE 1048576"));
    engine.send("INFO pondering 0");

    std::pair<int, int> reply = predicted;
    if (!hit) {
        // Any free square other than the predicted one.
        for (int x = 0; x < 15 && reply == predicted; ++x)
            for (int y = 0; y < 15 && reply == predicted; ++y) {
                const std::string sq = std::to_string(x) + "," + std::to_string(y);
                if (std::pair{x, y} != predicted && sq != ponder->move &&
                    (" " + kBoardSquares + " ").find(" " + sq + " ") == std::string::npos)
                    reply = {x, y};
            }
    }
    const auto turnSent = InteractiveEngine::Clock::now();
    engine.send("TURN " + std::to_string(reply.first) + "," + std::to_string(reply.second));
    std::optional<std::string> answer;
    while ((answer = engine.readLine(deadline())) && !isMove(*answer)) {
        EXPECT_EQ(answer->rfind("MESSAGE", 0), 0u) << *answer;
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_LE(std::chrono::duration_cast<milliseconds>(InteractiveEngine::Clock::now() - turnSent).count(), 300 + 250);

    // A refused stone on the engine's own last square shows the board: the
    // predicted square holds the opponent's stone after a hit, nothing after a
    // miss (unless the engine has just played there itself).
    const bool answeredThere = *answer == std::to_string(predicted.first) + "," + std::to_string(predicted.second);
    EXPECT_EQ(dumpedCell(engine, *answer, predicted, deadline()),
              std::optional<std::string>(hit ? " O" : answeredThere ? " X" : " ."));
}

// A command other than the reply or INFO ends the ponder search, and the
// predicted stone, never played, leaves the board with it: TAKEBACK then
// finds the engine's own move as the last stone, and commands that keep the
// position (PLAY, YXBOARD, YXNBEST, ...) do not work on a phantom stone.
// The parameter: TAKEBACK of the engine's move, or YXBLOCKRESET (no answer).
class PonderingInterrupted : public PonderingEngine, public ::testing::WithParamInterface<bool> {};

TEST_P(PonderingInterrupted, PredictedStoneLeavesTheBoard) {
    if (GetParam()) {
        engine.send("TAKEBACK " + ponder->move);
        EXPECT_EQ(engine.readLine(deadline()), std::optional<std::string>("OK"));
    } else {
        engine.send("YXBLOCKRESET");
    }
    EXPECT_EQ(dumpedCell(engine, "7,7", ponder->predicted, deadline()), std::optional<std::string>(" ."));
}

INSTANTIATE_TEST_SUITE_P(ByCommand, PonderingInterrupted, ::testing::Values(true, false),
                         [](const auto& paramInfo) { return paramInfo.param ? "Takeback" : "BlockReset"; });

INSTANTIATE_TEST_SUITE_P(HitOrMiss, Pondering,
                         ::testing::Values(PonderCase{true, 1}, PonderCase{false, 1}, PonderCase{true, 2},
                                           PonderCase{false, 4}),
                         [](const auto& paramInfo) {
                             return std::string(paramInfo.param.hit ? "Hit" : "Miss") + "On" +
                                    std::to_string(paramInfo.param.threads) + "Threads";
                         });

}  // namespace
}  // namespace morrow
