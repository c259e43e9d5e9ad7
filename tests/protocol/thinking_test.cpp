// The engine thinking, through the real program: the information line, the
// realtime lines, N-best reports, the search-mode gate, YXSTOP, END during a
// search, pondering and the information commands.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/interactive_engine.h"

namespace morrow {
namespace {

using testing::EngineRun;
using testing::InteractiveEngine;
using testing::runEngineProcess;
using testing::script;
using testing::ScratchDirectory;
using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

// Stones of a middle game on 15 x 15 as BOARD lines (x,y,who), engine to move.
const Lines kMiddleGameBoard = {"BOARD", "7,7,2", "7,8,1", "8,8,2", "6,6,1", "8,7,2", "8,9,1", "9,8,2",
                                "6,9,1", "6,7,2", "9,6,1", "DONE"};
const std::string kBoardSquares = "7,7 7,8 8,8 6,6 8,7 8,9 9,8 6,9 6,7 9,6";

Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

bool isMove(const std::string& line) { return std::regex_match(line, std::regex("^\\d+,\\d+$")); }

// A move that is on the 15 x 15 board and not one of the stones set up.
void expectFreeSquare(const std::string& move) {
    ASSERT_TRUE(isMove(move)) << move;
    const int x = std::stoi(move.substr(0, move.find(',')));
    const int y = std::stoi(move.substr(move.find(',') + 1));
    EXPECT_LT(x, 15);
    EXPECT_LT(y, 15);
    EXPECT_EQ((" " + kBoardSquares + " ").find(" " + move + " "), std::string::npos) << move << " is taken";
}

// The information line: depth, selective depth, optional multipv, score with
// an optional bound, nodes with their suffix, speed, time and the variation.
const std::string kInfoBody =
    "depth \\d+-\\d+( multipv \\d+)? ev (-?\\d+|[+-]M\\d+)( lowerbound| upperbound)? n \\d+[kMG]? n/ms \\d+ tm \\d+ pv";
const std::regex kInfoPlain("^MESSAGE " + kInfoBody + "( [XO][a-o]\\d{1,2})+$");
const std::regex kInfoExtended("^MESSAGE " + kInfoBody + "( [a-o]\\d{1,2})+$");

class Thinking : public ::testing::Test {
protected:
    EngineRun run(const Lines& lines) {
        EngineRun result = runEngineProcess(script(lines), scratch.path());
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitStatus, 0);
        return result;
    }
    ScratchDirectory scratch;
};

TEST_F(Thinking, EmptyBoardPlaysTheCentre) {
    for (const auto& [size, centre] : {std::pair{15, "7,7"}, std::pair{20, "10,10"}, std::pair{6, "3,3"}}) {
        const EngineRun r = run({"START " + std::to_string(size), "BEGIN", "END"});
        ASSERT_GE(r.lines.size(), 3u);
        EXPECT_EQ(r.lines.back(), centre);
        EXPECT_TRUE(std::regex_match(r.lines[r.lines.size() - 2], kInfoPlain)) << r.lines[r.lines.size() - 2];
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
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        Lines input = concat({{"START 15", "INFO timeout_turn 400", "INFO time_left 100000"}, c.before});
        if (c.lines == 3) {
            input = concat({input, {"YXBOARD"}, Lines(kMiddleGameBoard.begin() + 1, kMiddleGameBoard.end()),
                            {"YXNBEST 3", "END"}});
        } else {
            input = concat({input, kMiddleGameBoard, {"END"}});
        }
        const EngineRun r = run(input);
        Lines info;
        for (const std::string& line : r.lines)
            if (line.rfind("MESSAGE depth", 0) == 0) info.push_back(line);
        ASSERT_EQ(info.size(), c.lines);
        for (std::size_t i = 0; i < info.size(); ++i) {
            EXPECT_TRUE(std::regex_match(info[i], c.extended || c.lines == 3 ? kInfoExtended : kInfoPlain)) << info[i];
            if (c.lines > 1)
                EXPECT_NE(info[i].find(" multipv " + std::to_string(i + 1) + " "), std::string::npos) << info[i];
            else
                EXPECT_EQ(info[i].find("multipv"), std::string::npos) << info[i];
        }
        expectFreeSquare(r.lines.back());
    }
}

// Reads up to the move; the lines before it.
Lines readToMove(InteractiveEngine& engine, std::string& move) {
    Lines before;
    while (std::optional<std::string> line = engine.readLine(milliseconds(20000))) {
        if (isMove(*line)) {
            move = *line;
            return before;
        }
        before.push_back(*line);
    }
    ADD_FAILURE() << "no move";
    return before;
}

TEST_F(Thinking, BestCountErrorsKeepTheOldCountAndStillSearch) {
    InteractiveEngine engine(scratch.path());
    ASSERT_TRUE(engine.started());
    for (const char* line : {"START 15", "INFO timeout_turn 200", "INFO time_left 100000", "YXBOARD"}) engine.send(line);
    for (auto it = kMiddleGameBoard.begin() + 1; it != kMiddleGameBoard.end(); ++it) engine.send(*it);
    engine.send("YXNBEST 2");
    std::string move;
    Lines report = readToMove(engine, move);
    ASSERT_EQ(report.size(), 3u);  // OK, then two lines
    EXPECT_NE(report[1].find(" multipv 1 "), std::string::npos) << report[1];
    EXPECT_NE(report[2].find(" multipv 2 "), std::string::npos) << report[2];
    for (const char* bad : {"YXNBEST 0", "YXNBEST x", "YXNBEST -2", "YXNBEST 2,3", "YXNBEST"}) {
        SCOPED_TRACE(bad);
        engine.send(bad);
        report = readToMove(engine, move);
        ASSERT_EQ(report.size(), 3u);
        EXPECT_EQ(report[0], "ERROR bad PV count");
        EXPECT_TRUE(std::regex_match(report[1], kInfoExtended)) << report[1];
        EXPECT_NE(report[1].find(" multipv 1 "), std::string::npos) << report[1];
        EXPECT_NE(report[2].find(" multipv 2 "), std::string::npos) << report[2];
    }
    // A count beyond 32 bits keeps its size rather than wrapping to 0: every
    // root move is reported.
    engine.send("YXNBEST 4294967296");
    report = readToMove(engine, move);
    EXPECT_GT(report.size(), 2u);
    engine.send("END");
    EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
}

TEST_F(Thinking, InformationCommands) {
    const EngineRun r = run({"START 15", "YXSHOWINFO", "YXSHOWFORBID", "EVAL", "PLAY 7,7", "YXSHOWFORBID", "END"});
    EXPECT_EQ(r.lines, (Lines{"OK", "MESSAGE INFO MAX_THREAD_NUM 1", "MESSAGE INFO MAX_HASH_SIZE 26", "FORBID .",
                              "FORBID ."}));
}

TEST_F(Thinking, SearchModeRefusesCommandsAndYxStopEndsTheSearch) {
    const EngineRun r = run(concat({{"START 15", "INFO timeout_turn 20000", "INFO time_left 10000000"},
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
    EXPECT_TRUE(std::regex_match(r.lines[5], kInfoPlain)) << r.lines[5];
    expectFreeSquare(r.lines[6]);
    EXPECT_EQ(r.lines.size(), 7u);
}

TEST_F(Thinking, EndDuringASearchPrintsTheMoveFirst) {
    const EngineRun r = run(concat({{"START 15", "INFO timeout_turn 500", "INFO time_left 100000"}, kMiddleGameBoard,
                                    {"END"}}));
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(r.lines[1], kInfoPlain)) << r.lines[1];
    expectFreeSquare(r.lines[2]);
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
        const EngineRun r = run(concat({{"START 15", "INFO timeout_turn 300", "INFO time_left 100000"}, c.settings,
                                        kMiddleGameBoard, {"END"}}));
        Lines body;
        for (const std::string& line : r.lines)
            if (line.rfind("MESSAGE", 0) == 0 || isMove(line)) body.push_back(line);
        ASSERT_GE(body.size(), 2u);
        expectFreeSquare(body.back());
        const bool extended = c.settings.back().rfind("YX", 0) == 0;
        const std::regex& info = extended ? kInfoExtended : kInfoPlain;
        EXPECT_TRUE(std::regex_match(body[body.size() - 2], info)) << body[body.size() - 2];
        const Lines iterations(body.begin(), body.end() - 2);
        if (!c.realtime) {
            EXPECT_TRUE(iterations.empty());
            continue;
        }
        // Each iteration: its information line, the refresh and the best move.
        ASSERT_FALSE(iterations.empty());
        ASSERT_EQ(iterations.size() % 3, 0u);
        for (std::size_t i = 0; i < iterations.size(); i += 3) {
            EXPECT_TRUE(std::regex_match(iterations[i], kInfoExtended)) << iterations[i];
            EXPECT_EQ(iterations[i + 1], "MESSAGE REALTIME REFRESH");
            EXPECT_TRUE(std::regex_match(iterations[i + 2], std::regex("^MESSAGE REALTIME BEST \\d+,\\d+$")))
                << iterations[i + 2];
        }
        EXPECT_EQ(iterations.back(), "MESSAGE REALTIME BEST " + body.back());
    }
}

// Pondering through a live process: after its move the engine thinks about
// the reply it expects. The manager's TURN with that reply lets the search
// go on; any other reply takes the predicted stone back.
class Pondering : public ::testing::TestWithParam<bool> {};

// The expected reply from the last variation, "pv Xh7 Og9 ...": its second move.
std::optional<std::pair<int, int>> predictedReply(const std::string& infoLine) {
    std::smatch m;
    if (!std::regex_search(infoLine, m, std::regex(" pv X([a-o])(\\d+) O([a-o])(\\d+)"))) return std::nullopt;
    return std::pair{m[3].str()[0] - 'a', std::stoi(m[4])};
}

TEST_P(Pondering, HitKeepsThePredictedStoneMissTakesItBack) {
    const bool hit = GetParam();
    ScratchDirectory scratch;
    InteractiveEngine engine(scratch.path());
    ASSERT_TRUE(engine.started());
    const auto deadline = [] { return InteractiveEngine::Clock::now() + milliseconds(20000); };
    for (const char* line : {"START 15", "INFO timeout_turn 300", "INFO time_left 1000000", "INFO pondering 1"})
        engine.send(line);
    EXPECT_EQ(engine.readLine(deadline()), std::optional<std::string>("OK"));
    for (const std::string& line : kMiddleGameBoard) engine.send(line);

    std::string lastInfo;
    std::optional<std::string> move;
    while ((move = engine.readLine(deadline())) && !isMove(*move)) lastInfo = *move;
    ASSERT_TRUE(move.has_value());
    const std::optional<std::pair<int, int>> predicted = predictedReply(lastInfo);
    ASSERT_TRUE(predicted.has_value()) << "no expected reply in: " << lastInfo;

    // While it ponders: settings are taken, and a resize of the table waits
    // for the search to end.
    engine.send("INFO time_left 999000");
    engine.send("INFO hash_size 1024");
    EXPECT_EQ(engine.readLine(deadline()), std::optional<std::string>("MESSAGE INFO HASH_SIZE 1048576"));
    engine.send("INFO pondering 0");

    std::pair<int, int> reply = *predicted;
    if (!hit) {
        // Any free square other than the predicted one.
        for (int x = 0; x < 15 && reply == *predicted; ++x)
            for (int y = 0; y < 15 && reply == *predicted; ++y) {
                const std::string sq = std::to_string(x) + "," + std::to_string(y);
                if (std::pair{x, y} != *predicted && sq != *move &&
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
    // predicted square holds the opponent's stone after a hit, nothing after a miss.
    engine.send("PLAY " + *answer);
    std::optional<std::string> row;
    const std::string rowPrefix = "DEBUG Row " + std::to_string(predicted->second) + " ";
    while ((row = engine.readLine(deadline())) && row->rfind(rowPrefix, 0) != 0) {
    }
    ASSERT_TRUE(row.has_value());
    const std::string cell = row->substr(rowPrefix.size() + 2 * static_cast<std::size_t>(predicted->first), 2);
    EXPECT_EQ(cell, hit ? " O" : " .") << *row;
    engine.send("END");
    EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
}

INSTANTIATE_TEST_SUITE_P(HitOrMiss, Pondering, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Hit" : "Miss"; });

}  // namespace
}  // namespace morrow
