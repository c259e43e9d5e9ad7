// Every move arrives inside the manager's clock, through the real program:
// turn times with and without a time left, a match clock counting down to
// nothing and below, a match length alone, pondering, both board sizes, the
// opening and the middle game. Each move is timed from the write of its
// command to its move line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/temp_directory.h"
#include "support/engine_child.h"
#include "support/variation_text.h"

namespace morrow {
namespace {

using harness::InteractiveEngine;
using harness::isMoveLine;
using test::sanitizedBuild;
using harness::TempDirectory;
using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

// What "answer now" may take: a spent clock gives the first finished
// iteration or the first root move.
constexpr int kAnswerNowMs = 5;

// Slack for the pipe and a machine shared by several builds; a move that
// ignores its limit takes seconds or minutes more than this.
int toleranceMs() { return sanitizedBuild() ? 600 : 150; }

enum class Phase { Opening, MiddleGame };
enum class Ponder { None, PredictedReply, OtherReply };

struct ClockCase {
    const char* name;
    int size;
    Phase phase;
    Lines settings;             // sent once after START
    std::vector<int> timeLeft;  // sent before each move when not empty; its length is the move count
    int turnLimitMs;            // the move limit apart from the time left
    int moves;                  // when no time left is sent
    Ponder ponder = Ponder::None;
    bool underSanitizers = true;
};

// Stones around the centre (dx, dy, who), the engine to move: a middle game
// of scattered stones where nothing is decided within a few seconds.
constexpr int kMiddleGameStones[][3] = {{0, 0, 1},  {1, 1, 2},   {2, 1, 1},  {-1, -1, 2}, {-1, 2, 1},
                                        {1, -1, 2}, {1, -2, 1},  {-1, 1, 2}, {-2, -1, 1}, {0, 2, 2}};

class Board {
public:
    explicit Board(int size) : size_(size) {}
    void take(int x, int y) { taken_.insert({x, y}); }
    bool isFree(int x, int y) const {
        return x >= 0 && y >= 0 && x < size_ && y < size_ && !taken_.contains({x, y});
    }
    // The free square nearest to (x, y), ring by ring: the opponent plays
    // where the engine just played, so that the search has work to do.
    std::pair<int, int> freeNear(int x, int y) const {
        for (int ring = 1; ring < size_; ++ring)
            for (int dx = -ring; dx <= ring; ++dx)
                for (int dy = -ring; dy <= ring; ++dy)
                    if (std::max(std::abs(dx), std::abs(dy)) == ring && isFree(x + dx, y + dy)) return {x + dx, y + dy};
        return {-1, -1};
    }

private:
    int size_;
    std::set<std::pair<int, int>> taken_;
};

std::string coordinates(std::pair<int, int> square) {
    return std::to_string(square.first) + "," + std::to_string(square.second);
}

struct Margins {
    std::vector<long long> ms;  // limit minus time used, per move
    void report(const char* name) {
        if (ms.empty()) return;
        std::sort(ms.begin(), ms.end());
        std::printf("[ margin   ] %s: smallest %lld ms, median %lld ms over %zu moves\n", name, ms.front(),
                    ms[ms.size() / 2], ms.size());
    }
};

class ClockLimits : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockLimits, EveryMoveInsideItsLimit) {
    const ClockCase& c = GetParam();
    if (sanitizedBuild() && !c.underSanitizers) GTEST_SKIP() << "long turns run in the release build only";
    TempDirectory scratch;
    InteractiveEngine engine(test::startEngineChild(scratch.path()));
    ASSERT_TRUE(engine.started());
    engine.send("START " + std::to_string(c.size));
    ASSERT_EQ(engine.readLine(milliseconds(20000)), std::optional<std::string>("OK"));
    for (const std::string& line : c.settings) engine.send(line);
    // A table or threads the settings make take their time before the game.
    engine.send("ABOUT");
    ASSERT_TRUE(engine.readLine(milliseconds(20000)).has_value());

    Board board(c.size);
    const int centre = c.size / 2;
    // The clock of a move goes out before its command, and before a board list.
    const auto sendTimeLeft = [&](int move) {
        if (!c.timeLeft.empty()) engine.send("INFO time_left " + std::to_string(c.timeLeft[move]));
    };
    sendTimeLeft(0);
    std::string command = "TURN " + coordinates({centre, centre});
    board.take(centre, centre);
    if (c.phase == Phase::MiddleGame) {
        // The board list goes out at once; its DONE, which starts the search, is timed.
        board = Board(c.size);
        engine.send("BOARD");
        for (const auto& [dx, dy, who] : kMiddleGameStones) {
            engine.send(std::to_string(centre + dx) + "," + std::to_string(centre + dy) + "," + std::to_string(who));
            board.take(centre + dx, centre + dy);
        }
        command = "DONE";
    }

    const int moves = c.timeLeft.empty() ? c.moves : static_cast<int>(c.timeLeft.size());
    Margins margins;
    for (int i = 0; i < moves; ++i) {
        int limit = c.turnLimitMs;
        if (i > 0) sendTimeLeft(i);
        if (!c.timeLeft.empty()) limit = std::min(limit, std::max(c.timeLeft[i], kAnswerNowMs));
        const auto sent = InteractiveEngine::Clock::now();
        engine.send(command);
        std::string lastInfo;
        int x = -1, y = -1;
        for (;;) {
            const std::optional<std::string> line = engine.readLine(sent + milliseconds(limit + toleranceMs()));
            ASSERT_TRUE(line.has_value()) << "no move within " << limit << " ms (+" << toleranceMs() << ") for "
                                          << command << " at move " << i;
            if (isMoveLine(*line, &x, &y)) break;
            ASSERT_EQ(line->rfind("MESSAGE", 0), 0u) << *line;
            lastInfo = *line;
        }
        const long long used =
            std::chrono::duration_cast<milliseconds>(InteractiveEngine::Clock::now() - sent).count();
        margins.ms.push_back(limit - used);
        ASSERT_TRUE(board.isFree(x, y)) << x << "," << y;
        board.take(x, y);

        std::pair<int, int> reply = board.freeNear(x, y);
        const std::optional<std::pair<int, int>> predicted = test::predictedReply(lastInfo);
        if (c.ponder != Ponder::None && predicted && board.isFree(predicted->first, predicted->second)) {
            if (c.ponder == Ponder::PredictedReply) {
                reply = *predicted;
            } else if (reply == *predicted) {
                reply = board.freeNear(reply.first, reply.second);
            }
            // The engine ponders meanwhile, as it would while the opponent thinks.
            std::this_thread::sleep_for(milliseconds(200));
        }
        board.take(reply.first, reply.second);
        command = "TURN " + coordinates(reply);
    }
    engine.send("END");
    EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
    margins.report(c.name);
}

const Lines kLargeClock = {"INFO timeout_match 100000000", "INFO time_left 100000000"};

Lines with(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

const std::vector<int> kCountdown = {3000, 500, 50, 11, 10, 5, 0, -100};

// A table laid out by hand:
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Settings, ClockLimits,
    ::testing::Values(
        ClockCase{"Turn1000LargeLeft20Middle", 20, Phase::MiddleGame, with({"INFO timeout_turn 1000"}, kLargeClock),
                  {}, 1000, 3},
        ClockCase{"Turn5000LargeLeft15Opening", 15, Phase::Opening, with({"INFO timeout_turn 5000"}, kLargeClock),
                  {}, 5000, 2, Ponder::None, false},
        ClockCase{"TurnOnly20Opening", 20, Phase::Opening, {"INFO timeout_turn 1000"}, {}, 1000, 3},
        ClockCase{"TurnOnly15Middle", 15, Phase::MiddleGame, {"INFO timeout_turn 700"}, {}, 700, 2},
        ClockCase{"Countdown20Middle", 20, Phase::MiddleGame, {"INFO timeout_turn 5000", "INFO timeout_match 180000"},
                  kCountdown, 5000, 0},
        ClockCase{"Countdown15Opening", 15, Phase::Opening, {"INFO timeout_turn 5000", "INFO timeout_match 180000"},
                  kCountdown, 5000, 0},
        // No time left sent: the whole match is left, and a move must leave most of it.
        ClockCase{"MatchOnly15Middle", 15, Phase::MiddleGame, {"INFO timeout_match 10000"}, {}, 10000 / 4, 3},
        ClockCase{"PonderPredicted15Middle", 15, Phase::MiddleGame,
                  with({"INFO timeout_turn 1000", "INFO pondering 1"}, kLargeClock), {}, 1000, 3,
                  Ponder::PredictedReply},
        ClockCase{"PonderOther15Middle", 15, Phase::MiddleGame,
                  with({"INFO timeout_turn 1000", "INFO pondering 1"}, kLargeClock), {}, 1000, 3,
                  Ponder::OtherReply},
        // A table sized for a tournament's memory: its pages are the
        // engine's before the first move, not faulted in on the clock (which
        // made moves here several times as long as the turn).
        ClockCase{"Turn100TournamentMemory20Opening", 20, Phase::Opening,
                  with({"INFO max_memory 367001600", "INFO timeout_turn 100"}, kLargeClock), {}, 100, 6},
        ClockCase{"Countdown15MiddleOn4Threads", 15, Phase::MiddleGame,
                  {"INFO thread_num 4", "INFO timeout_turn 5000", "INFO timeout_match 180000"}, kCountdown, 5000, 0},
        ClockCase{"PonderPredicted20MiddleOn2Threads", 20, Phase::MiddleGame,
                  with({"INFO thread_num 2", "INFO timeout_turn 1000", "INFO pondering 1"}, kLargeClock), {}, 1000, 3,
                  Ponder::PredictedReply}),
    [](const ::testing::TestParamInfo<ClockCase>& paramInfo) { return std::string(paramInfo.param.name); });
// clang-format on

// The session the README shows, as a manager plays it: every move within
// the 5 s turn, then END.
TEST(ReadmeSession, EveryMoveWithinTheTurn) {
    if (sanitizedBuild()) GTEST_SKIP() << "two full turns; the release build covers it";
    TempDirectory scratch;
    InteractiveEngine engine(test::startEngineChild(scratch.path()));
    ASSERT_TRUE(engine.started());
    const int limit = 5000;
    const std::vector<Lines> exchanges = {{"START 15"}, {"INFO TIMEOUT_TURN 5000", "BEGIN"}, {"TURN 8,8"},
                                          {"START 15"}, {"BOARD", "7,7,1", "8,8,2", "6,8,1", "DONE"}};
    Margins margins;
    for (const Lines& exchange : exchanges) {
        const auto sent = InteractiveEngine::Clock::now();
        for (const std::string& line : exchange) engine.send(line);
        const auto deadline = sent + milliseconds(limit + toleranceMs());
        std::optional<std::string> answer;
        while ((answer = engine.readLine(deadline)) && answer->rfind("MESSAGE", 0) == 0) {
        }
        ASSERT_TRUE(answer.has_value()) << "no answer to " << exchange.back();
        if (exchange.front() == "START 15") {
            EXPECT_EQ(*answer, "OK");
            continue;
        }
        EXPECT_TRUE(isMoveLine(*answer)) << *answer;
        const auto used = std::chrono::duration_cast<milliseconds>(InteractiveEngine::Clock::now() - sent);
        margins.ms.push_back(limit - used.count());
    }
    engine.send("END");
    EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
    margins.report("ReadmeSession");
}

}  // namespace
}  // namespace morrow
