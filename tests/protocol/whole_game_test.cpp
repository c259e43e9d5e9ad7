// Whole games through the real program: two engine processes play each other
// under a small referee that checks every move as a board manager does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "harness/interactive_engine.h"
#include "harness/referee_board.h"
#include "harness/temp_directory.h"
#include "support/about_line.h"
#include "support/engine_process.h"

namespace morrow {
namespace {

using harness::InteractiveEngine;
using harness::isMoveLine;
using harness::RefereeBoard;
using harness::RefereeRule;
using test::sanitizedBuild;
using harness::TempDirectory;
using std::chrono::milliseconds;

// The largest answer time beyond the turn limit over all games of the run.
std::int64_t largestOverrunMs = std::numeric_limits<std::int64_t>::min();

struct GameSetup {
    const char* name;
    int size;
    bool pondering;
    bool underSanitizers;  // also played in the slow sanitizer build
    RefereeRule rule = RefereeRule::ExactFive;
    int threads = 1;  // INFO THREAD_NUM of both engines
};

void PrintTo(const GameSetup& setup, std::ostream* os) { *os << setup.name; }

class WholeGame : public ::testing::TestWithParam<GameSetup> {};

TEST_P(WholeGame, EveryMoveLegalAndInTimeUntilFiveOrFullBoard) {
    const GameSetup& setup = GetParam();
    const bool sanitized = sanitizedBuild();
    if (sanitized && !setup.underSanitizers) GTEST_SKIP() << "one game per board size under the sanitizers";
    // Several threads on this two-core machine share the cores with the
    // other engine and the tests beside: their turns are longer.
    const int turnMs = (sanitized ? 120 : 60) * (setup.threads > 1 ? 3 : 1);
    // Slack for the pipe, the scheduler and, under the sanitizers, a node
    // rate ten times lower between two clock readings.
    const milliseconds tolerance(sanitized ? 300 : 50);

    TempDirectory scratch;
    std::array<std::unique_ptr<InteractiveEngine>, 2> engines;
    for (auto& engine : engines) {
        engine = std::make_unique<InteractiveEngine>(test::startEngineChild(scratch.path()));
        ASSERT_TRUE(engine->started());
        engine->send("START " + std::to_string(setup.size));
        EXPECT_EQ(engine->readLine(milliseconds(10000)), std::optional<std::string>("OK"));
        engine->send("INFO timeout_match 100000000");
        engine->send("INFO timeout_turn " + std::to_string(turnMs));
        if (setup.pondering) engine->send("INFO pondering 1");
        engine->send("INFO rule " + std::to_string(static_cast<int>(setup.rule)));
        if (setup.threads != 1) engine->send("INFO thread_num " + std::to_string(setup.threads));
        // A rule's first game builds its tables, and new threads are made:
        // the clock of the first move starts once the engine has caught up.
        engine->send("ABOUT");
        for (std::optional<std::string> line; !line || !test::isAboutLine(*line);) {
            line = engine->readLine(milliseconds(10000));
            ASSERT_TRUE(line.has_value()) << "no answer to ABOUT";
        }
    }

    RefereeBoard board(setup.size, setup.size, setup.rule);
    std::string command = "BEGIN";
    int mover = 0;
    int plies = 0;
    std::int64_t gameOverrun = std::numeric_limits<std::int64_t>::min();
    const std::int64_t timeLeft = 100000000;
    for (;;) {
        InteractiveEngine& engine = *engines[mover];
        // A ponder search prints nothing; anything waiting now came unasked.
        for (const std::string& stray : engine.readUntilQuiet(milliseconds(0))) {
            int x, y;
            EXPECT_FALSE(isMoveLine(stray, &x, &y)) << "unasked move " << stray;
        }
        engine.send("INFO time_left " + std::to_string(timeLeft));
        const auto sent = InteractiveEngine::Clock::now();
        engine.send(command);

        int x = -1, y = -1;
        for (;;) {
            const std::optional<std::string> line = engine.readLine(sent + milliseconds(turnMs) + milliseconds(5000));
            ASSERT_TRUE(line.has_value()) << "no answer to " << command << " at ply " << plies;
            if (isMoveLine(*line, &x, &y)) break;
            EXPECT_EQ(line->rfind("MESSAGE", 0), 0u) << *line;
        }
        const std::int64_t answeredMs =
            std::chrono::duration_cast<milliseconds>(InteractiveEngine::Clock::now() - sent).count();
        gameOverrun = std::max(gameOverrun, answeredMs - turnMs);
        EXPECT_LE(answeredMs, turnMs + tolerance.count()) << "late at ply " << plies;
        ASSERT_TRUE(board.isFree(x, y)) << "illegal move " << x << "," << y << " at ply " << plies;
        ASSERT_FALSE(board.isForbidden(x, y, mover + 1)) << "forbidden move " << x << "," << y << " at ply " << plies;

        board.place(x, y, mover + 1);
        ++plies;
        if (board.makesFive(x, y) || board.full()) break;
        command = "TURN " + std::to_string(x) + "," + std::to_string(y);
        mover ^= 1;
    }

    for (auto& engine : engines) {
        engine->send("END");
        EXPECT_EQ(engine->waitForExit(milliseconds(10000)), 0);
    }
    largestOverrunMs = std::max(largestOverrunMs, gameOverrun);
    std::printf("[ game     ] %s: %d plies, largest overrun %lld ms (run so far %lld ms)\n", setup.name, plies,
                static_cast<long long>(gameOverrun), static_cast<long long>(largestOverrunMs));
}

INSTANTIATE_TEST_SUITE_P(SelfPlay, WholeGame,
                         ::testing::Values(GameSetup{"15x15 without pondering", 15, false, false},
                                           GameSetup{"15x15 with pondering", 15, true, true},
                                           GameSetup{"20x20 without pondering", 20, false, true},
                                           GameSetup{"20x20 with pondering", 20, true, false},
                                           GameSetup{"15x15 renju without pondering", 15, false, true, RefereeRule::Renju},
                                           GameSetup{"15x15 renju with pondering", 15, true, false, RefereeRule::Renju},
                                           GameSetup{"15x15 on 2 threads", 15, false, true, RefereeRule::ExactFive, 2},
                                           GameSetup{"20x20 renju on 4 threads", 20, false, true, RefereeRule::Renju, 4}));

}  // namespace
}  // namespace morrow
