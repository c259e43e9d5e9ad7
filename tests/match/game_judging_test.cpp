// Games judged as a tournament manager judges them: scripted engines (a
// small shell script that answers with the moves it is given, or with a
// fault) show what each side is sent and how each fault ends the game; the
// real engine plays a short match through the whole tool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "harness/interrupt.h"
#include "harness/temp_directory.h"
#include "match/engine_player.h"
#include "match/game.h"
#include "match/match_runner.h"

namespace morrow::match {
namespace {

using harness::TempDirectory;

// Logs every line it reads to the file named first; answers each move
// request with its next action: x,y plays it, late:x,y plays it after a
// second, twice:x,y prints it twice, exit ends the process, garbage and
// silent answer with a word or not at all.
constexpr const char* kScriptedEngine = R"(
log=$1; shift
actions=("$@"); next=0
act() {
    action=${actions[$next]}; next=$((next + 1))
    case "$action" in
        late:*) sleep 1; echo "${action#late:}" ;;
        twice:*) echo "${action#twice:}"; echo "${action#twice:}" ;;
        exit) exit 3 ;;
        garbage) echo "MESSAGE thinking"; echo "hello" ;;
        silent) ;;
        *) echo "MESSAGE depth 1-1 ev 0 n 1 pv"; echo "$action" ;;
    esac
}
while IFS= read -r line; do
    echo "$line" >> "$log"
    case "$line" in
        START*) echo OK ;;
        ABOUT) echo 'name="scripted"' ;;
        END) exit 0 ;;
        BOARD) while IFS= read -r stone; do echo "$stone" >> "$log"; [ "$stone" = DONE ] && break; done; act ;;
        TURN*) act ;;
    esac
done
)";

class ScriptedGame : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(folder_.file("engine.sh")) << kScriptedEngine;
        settings_.time = {};
        settings_.time.depth = 1;  // no clock unless a case sets one
        settings_.silenceMs = 5000;
    }

    // A started scripted engine with the actions given, logging to name.log.
    EnginePlayer& engine(const std::string& name, const std::string& actions) {
        players_.push_back(std::make_unique<EnginePlayer>(
            splitCommandLine("bash '" + folder_.file("engine.sh") + "' '" + folder_.file(name + ".log") + "' " + actions)));
        EXPECT_EQ(players_.back()->start(milliseconds(10000)), "");
        return *players_.back();
    }

    std::vector<std::string> log(const std::string& name) const {
        std::ifstream file(folder_.file(name + ".log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    TempDirectory folder_;
    GameSettings settings_;
    std::vector<std::unique_ptr<EnginePlayer>> players_;
};

// Lines of the log from the first one equal to `from`, as many as `expected` has.
std::vector<std::string> linesFrom(const std::vector<std::string>& log, const std::string& from, std::size_t count) {
    const auto start = std::find(log.begin(), log.end(), from);
    if (start == log.end()) return {};
    return {start, start + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(count), log.end() - start)};
}

TEST_F(ScriptedGame, OpeningGoesToTheMoverAsBoardAndTheOtherSideGetsTheWholeBoardAtItsFirstMove) {
    settings_.time = {5000, 2000, 0, 0, 0};
    // Three opening stones: white moves first and makes five on row 0.
    EnginePlayer& black = engine("black", "0,5 1,5 2,5 3,5");
    EnginePlayer& white = engine("white", "0,0 1,0 2,0 3,0 4,0");
    const GameResult result = playGame({&black, &white}, {{7, 7}, {8, 8}, {6, 8}}, settings_);
    EXPECT_EQ(result.winner, White);
    EXPECT_EQ(result.end, GameEnd::Five);
    EXPECT_EQ(formatStones(result.moves), "0,0 0,5 1,0 1,5 2,0 2,5 3,0 3,5 4,0");
    EXPECT_EQ(result.moveCounts[White], 5);
    EXPECT_EQ(result.moveCounts[Black], 4);

    // START, then at the first move the clock, the memory limit and the
    // rule, with no answer waited for in between; later moves get the clock.
    const std::vector<std::string> whiteLog = log("white");
    EXPECT_EQ(linesFrom(whiteLog, "START 15", 13),
              (std::vector<std::string>{"START 15", "INFO timeout_match 5000", "INFO timeout_turn 2000",
                                        "INFO time_left 5000", "INFO max_memory 367001600", "INFO rule 1", "BOARD",
                                        "7,7,2", "8,8,1", "6,8,2", "DONE", "INFO timeout_match 5000",
                                        "INFO timeout_turn 2000"}));
    EXPECT_EQ(std::count(whiteLog.begin(), whiteLog.end(), "TURN 0,5"), 1);
    EXPECT_EQ(std::count(whiteLog.begin(), whiteLog.end(), "TURN 3,5"), 1);
    const std::vector<std::string> blackLog = log("black");
    EXPECT_EQ(linesFrom(blackLog, "INFO max_memory 367001600", 8),
              (std::vector<std::string>{"INFO max_memory 367001600", "INFO rule 1", "BOARD", "7,7,1", "8,8,2", "6,8,1",
                                        "0,0,2", "DONE"}));
    EXPECT_EQ(std::count(blackLog.begin(), blackLog.end(), "TURN 1,0"), 1);
    for (const std::vector<std::string>* engineLog : {&whiteLog, &blackLog})
        for (const char* once : {"BOARD", "INFO rule 1", "INFO max_memory 367001600", "ABOUT"})
            EXPECT_EQ(std::count(engineLog->begin(), engineLog->end(), once), 1) << once;
}

TEST_F(ScriptedGame, MemoryLimitAndThreadsAsAskedBeforeTheFirstMove) {
    struct Case {
        std::int64_t memory;
        int threads;
        std::vector<std::string> setup;  // the lines between the clock and BOARD
    };
    const Case cases[] = {
        {367001600, 0, {"INFO max_memory 367001600", "INFO rule 1"}},
        {0, 3, {"INFO rule 1", "INFO thread_num 3"}},
        {1048576, 2, {"INFO max_memory 1048576", "INFO rule 1", "INFO thread_num 2"}},
    };
    settings_.time = {5000, 2000, 0, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threads);
        settings_.maxMemoryBytes = c.memory;
        settings_.threads = c.threads;
        const std::string name = "threads" + std::to_string(c.threads);
        EnginePlayer& black = engine(name, "0,5");
        EnginePlayer& white = engine("other" + std::to_string(c.threads), "7,7");  // illegal: ends the game
        playGame({&black, &white}, {{7, 7}, {8, 8}}, settings_);
        std::vector<std::string> setup = linesFrom(log(name), "INFO time_left 5000", c.setup.size() + 2);
        ASSERT_EQ(setup.size(), c.setup.size() + 2);
        EXPECT_EQ(setup.back(), "BOARD");
        EXPECT_EQ(std::vector<std::string>(setup.begin() + 1, setup.end() - 1), c.setup);
    }
}

// The tolerance is slack on the turn limit only: a move that takes more
// than the time left on the match clock loses, by however little.
TEST_F(ScriptedGame, TheMatchClockHasNoTolerance) {
    struct Case {
        const char* name;
        TimeControl time;
        bool inTime;
    };
    // White's first move takes a second (late:), with 3 s of tolerance.
    const Case cases[] = {
        {"turn limit passed within the tolerance", {10000, 900, 0, 0, 0}, true},
        {"match clock passed", {900, 5000, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.time = c.time;
        settings_.toleranceMs = 3000;
        EnginePlayer& black = engine("black", "0,5 1,5 2,5 3,5");
        EnginePlayer& white = engine("white", "late:0,0 1,0 2,0 3,0 4,0");
        const GameResult result = playGame({&black, &white}, {{7, 7}}, settings_);
        if (c.inTime) {
            EXPECT_EQ(result.end, GameEnd::Five) << result.detail;
            EXPECT_EQ(result.winner, White);
            EXPECT_LT(result.closestTurnMarginMs, 0);  // the late move's margin
        } else {
            EXPECT_EQ(result.end, GameEnd::Time);
            EXPECT_EQ(result.winner, Black);
            EXPECT_NE(result.detail.find("left on its match clock"), std::string::npos) << result.detail;
            EXPECT_LT(result.closestClockMarginMs, 0);
        }
    }
}

TEST_F(ScriptedGame, ExactFiveAndFreestyleJudgeAnOverlineByTheRule) {
    // Black's fifth move joins 0,0-2,0 and 4,0-5,0 into a line of six: a win
    // in freestyle; under exact five the game goes on until white's five.
    for (const int rule : {0, 1}) {
        SCOPED_TRACE(rule);
        settings_.rule = rule;
        EnginePlayer& black = engine("black" + std::to_string(rule), "4,0 5,0 3,0 0,9 0,10");
        EnginePlayer& white = engine("white" + std::to_string(rule), "0,5 1,5 2,5 3,5 4,5");
        const GameResult result =
            playGame({&black, &white}, {{0, 0}, {0, 14}, {1, 0}, {1, 14}, {2, 0}, {2, 14}}, settings_);
        EXPECT_EQ(result.end, GameEnd::Five) << result.detail;
        EXPECT_EQ(result.winner, rule == 0 ? Black : White);
        EXPECT_EQ(result.moves.size(), rule == 0 ? 5u : 10u);
    }
}

// Under renju black may not play a double three: the move loses at once,
// while the same move of white, or of black under exact five, does not.
TEST_F(ScriptedGame, RenjuJudgesBlacksForbiddenPointAsIllegal) {
    // Black has 6,7 7,6 and 8,7 7,8 around 7,7: its stone there makes two open threes.
    const std::vector<Point> opening = {{6, 7}, {0, 0}, {8, 7}, {0, 14}, {7, 6}, {14, 0}, {7, 9}, {14, 14}};
    for (const int rule : {4, 1}) {
        SCOPED_TRACE(rule);
        settings_.rule = rule;
        EnginePlayer& black = engine("black" + std::to_string(rule), "7,7 1,5 2,5 3,5 4,5");
        EnginePlayer& white = engine("white" + std::to_string(rule), "10,0 11,0 12,0 13,0 12,12");
        const GameResult result = playGame({&black, &white}, opening, settings_);
        if (rule == 4) {
            EXPECT_EQ(result.end, GameEnd::Illegal);
            EXPECT_EQ(result.winner, White);
            EXPECT_NE(result.detail.find("forbidden"), std::string::npos) << result.detail;
        } else {
            EXPECT_NE(result.end, GameEnd::Illegal) << result.detail;
        }
    }
}

TEST_F(ScriptedGame, EachFaultLosesTheGame) {
    struct Case {
        const char* name;
        const char* whiteActions;  // white moves first after the one-stone opening
        const char* blackActions;
        TimeControl time;
        GameEnd end;
        bool broken;  // the process must be started again
        int silenceMs;
    };
    const TimeControl noClock{0, 0, 0, 0, 1};
    const Case cases[] = {
        {"occupied square", "7,7", "0,5", noClock, GameEnd::Illegal, false, 5000},
        {"off the board", "15,3", "0,5", noClock, GameEnd::Illegal, false, 5000},
        {"late move", "late:0,0", "0,5", {10000, 200, 0, 0, 0}, GameEnd::Time, false, 2000},
        {"process ends", "exit", "0,5", noClock, GameEnd::Crash, true, 5000},
        {"garbage", "garbage", "0,5", noClock, GameEnd::Garbage, true, 5000},
        {"silence", "silent", "0,5", noClock, GameEnd::Silence, true, 300},
        // Black answers late, so that the second line has come for sure.
        {"a move unasked", "twice:0,0 1,1", "late:0,5", noClock, GameEnd::Garbage, true, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings_.time = c.time;
        settings_.toleranceMs = 0;
        settings_.silenceMs = c.silenceMs;
        EnginePlayer& black = engine("black", c.blackActions);
        EnginePlayer& white = engine("white", c.whiteActions);
        const GameResult result = playGame({&black, &white}, {{7, 7}}, settings_);
        EXPECT_EQ(result.winner, Black);
        EXPECT_EQ(result.end, c.end) << result.detail;
        EXPECT_EQ(result.detail.rfind("white ", 0), 0u) << result.detail;
        EXPECT_EQ(white.broken(), c.broken);
        EXPECT_FALSE(black.broken());
    }
}

// A match starts each engine afresh, and again after every N games when
// asked: each process answers ABOUT once when it starts and gets END once.
TEST_F(ScriptedGame, MatchStartsFreshProcessesAndAnewEveryNGamesWhenAsked) {
    struct Case {
        int gamesPerProcess;
        long processes;  // of each engine over four games
    };
    const Case cases[] = {{0, 1}, {1, 4}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamesPerProcess);
        MatchSettings settings;
        std::array<std::string, 2> logs;
        for (int i = 0; i < 2; ++i) {
            logs[i] = "engine" + std::to_string(i) + "-" + std::to_string(c.gamesPerProcess);
            // Both play the same squares: black's first move is on white's, an illegal move that ends the game.
            settings.engines[i] = "bash '" + folder_.file("engine.sh") + "' '" + folder_.file(logs[i] + ".log") +
                                  "' 0,0 1,0 2,0 3,0 4,0";
        }
        settings.openings = {{{7, 7}}};
        settings.game = settings_;
        settings.games = 4;
        settings.gamesPerProcess = c.gamesPerProcess;
        testing::internal::CaptureStdout();
        ASSERT_EQ(runMatch(settings), 0);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("restarts 0, processes " + std::to_string(c.processes) + ","), std::string::npos) << output;
        // White wins every game: each engine once in each pair of games.
        EXPECT_NE(output.find("pairs 2 (the two games of an opening): the first engine scored 0 in 0, 1/2 in 0, 1 in 2,"),
                  std::string::npos)
            << output;
        for (const std::string& name : logs) {
            const std::vector<std::string> lines = log(name);
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "ABOUT"), c.processes) << name;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "END"), c.processes) << name;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "START 15"), 4) << name;
        }
    }
}

// Ctrl-C in a match the tool catches it for (as morrow-match does): the
// game being played is left uncounted, its engines are ended at once and
// the summary of the games finished is printed, with exit status 130. Run
// in a child process of its own, since the interrupt is the process's.
TEST_F(ScriptedGame, AnInterruptLeavesTheGameBeingPlayedAndPrintsTheSummary) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto interruptedMatch = [this] {
        harness::catchInterrupt();
        MatchSettings settings;
        // The opening's one stone leaves white to move. In the first game
        // the first engine, black, makes five; in the second it is white,
        // moves first and stays silent, and the interrupt comes.
        settings.engines = {"bash '" + folder_.file("engine.sh") + "' '" + folder_.file("first.log") + "' 1,1 2,2 3,3 4,4 silent",
                            "bash '" + folder_.file("engine.sh") + "' '" + folder_.file("second.log") + "' 0,5 1,5 2,5 3,5 4,5"};
        settings.openings = {{{0, 0}}};
        settings.game = settings_;
        settings.game.silenceMs = 20000;  // without the interrupt, silence would end the game
        settings.games = 4;
        std::thread interrupter([this] {
            // The first engine has the second game's board.
            for (;;) {
                const std::vector<std::string> lines = log("first");
                if (std::count(lines.begin(), lines.end(), "START 15") == 2 &&
                    std::count(lines.begin(), lines.end(), "DONE") == 2)
                    break;
                std::this_thread::sleep_for(milliseconds(10));
            }
            std::raise(SIGINT);
        });
        testing::internal::CaptureStdout();
        const int status = runMatch(settings);
        interrupter.join();
        std::fprintf(stderr, "%s", testing::internal::GetCapturedStdout().c_str());
        std::_Exit(status);
    };
    EXPECT_EXIT(interruptedMatch(), testing::ExitedWithCode(130),
                "interrupted: 1 of 4 games played; the 1 being played were left and are not counted\n"
                "(.|\n)*games 1: first engine wins 1, losses 0");
}

TEST(EngineCommandLine, SplitAtBlanksWithQuotesAndTheProgramMadeAbsolute) {
    const std::vector<std::string> words = splitCommandLine("./build/engine THREADS 2 'a b' \"c d\"e");
    ASSERT_EQ(words.size(), 5u);
    EXPECT_TRUE(words[0].starts_with("/")) << words[0];
    EXPECT_TRUE(words[0].ends_with("/build/engine")) << words[0];
    EXPECT_EQ(std::vector<std::string>(words.begin() + 1, words.end()),
              (std::vector<std::string>{"THREADS", "2", "a b", "c de"}));
    EXPECT_EQ(splitCommandLine("engine")[0], "engine");  // found through PATH
}

// The engine runs in a folder of its own, so the files its words name are
// made absolute against the caller's folder: the words after WEIGHTS and
// DATABASE always, other words with a '/' when they name something there.
TEST(EngineCommandLine, PathsResolveAgainstTheCallersFolder) {
    TempDirectory folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    std::filesystem::create_directory("nets");
    std::ofstream("nets/b.mnet") << "x";
    const std::vector<std::string> words =
        splitCommandLine("/bin/engine weights nets/a.mnet DATABASE games.db opening/none nets/b.mnet 'nets'");
    std::filesystem::current_path(before);
    const std::string here = folder.path().string() + "/";
    EXPECT_EQ(words, (std::vector<std::string>{"/bin/engine", "weights", here + "nets/a.mnet", "DATABASE", here + "games.db",
                                               "opening/none", here + "nets/b.mnet", "nets"}));
}

TEST(EngineReport, EvaluationReadFromTheSearchInformationLine) {
    EXPECT_EQ(evaluationOf("MESSAGE depth 13-18 ev -37 n 304k n/ms 2381 tm 128 pv Xi6"), -37);
    EXPECT_EQ(evaluationOf("MESSAGE depth 9-9 ev 40 n 4652"), 40);
    EXPECT_EQ(evaluationOf("MESSAGE depth 15-15 ev +M21 n 20k"), std::nullopt);
    EXPECT_EQ(evaluationOf("MESSAGE depth 15-15 ev -M4 n 20k"), std::nullopt);
    EXPECT_EQ(evaluationOf("MESSAGE REALTIME BEST 7,7"), std::nullopt);
}

// A weight file the engine cannot use stops the match before a game, with
// the reason: one this tool cannot read, or one the engine refuses (it
// would play its built-in network instead). One given by a path relative to
// the caller's folder is found.
TEST(RealEngineMatch, AWeightFileThatCannotBeUsedStopsTheMatchWithTheReason) {
    TempDirectory folder;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    std::filesystem::copy_file(MORROW_OPENINGS_DIR "/../src/board/weights/exact5.mnet", "good.mnet");
    std::ofstream("damaged.mnet") << "not a weight file";
    struct Case {
        const char* weights;
        int status;
        const char* says;  // a part of the output
    };
    const Case cases[] = {
        {"missing.mnet", 2, "match: the second engine (" MORROW_ENGINE_PATH " WEIGHTS missing.mnet) cannot read its weight file /"},
        {"damaged.mnet", 2, "refuses its weight file: WEIGHTS /"},
        {"good.mnet", 0, "games 2: first engine wins"},
    };
    for (const Case& c : cases) {
        MatchSettings settings;
        settings.engines = {MORROW_ENGINE_PATH, std::string(MORROW_ENGINE_PATH) + " WEIGHTS " + c.weights};
        settings.openings = {{{7, 7}, {8, 8}, {6, 8}}};
        settings.game.time = {};
        settings.game.time.depth = 1;
        settings.games = 2;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(runMatch(settings), c.status) << c.weights;
        const std::string output = testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        // The engine's own line reaches standard error, after its name.
        if (std::string_view(c.weights) == "damaged.mnet") {
            EXPECT_NE(errors.find("second engine: WEIGHTS /"), std::string::npos) << errors;
        }
    }
    std::filesystem::current_path(before);
}

// The real engine against itself through the whole tool: a two-game match
// at a small depth, saved game by game.
TEST(RealEngineMatch, TwoGamesPlayedToTheEndAndSaved) {
    TempDirectory folder;
    MatchSettings settings;
    settings.engines = {MORROW_ENGINE_PATH, MORROW_ENGINE_PATH};
    settings.openings = {{{7, 7}, {8, 8}, {6, 8}}};
    settings.game.time = {};
    settings.game.time.depth = 2;
    settings.games = 2;
    settings.recordPath = folder.file("games.tsv");
    settings.dataPath = folder.file("positions.tsv");
    settings.sgfPath = folder.file("games.sgf");
    settings.pgnPath = folder.file("games.pgn");
    testing::internal::CaptureStdout();
    ASSERT_EQ(runMatch(settings), 0);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("games 2: first engine wins"), std::string::npos) << output;
    EXPECT_NE(output.find("pairs 1 (the two games of an opening)"), std::string::npos) << output;

    std::ifstream file(settings.recordPath);
    std::vector<std::vector<std::string>> games;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("#")) continue;
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
        games.push_back(fields);
    }
    ASSERT_EQ(games.size(), 2u);
    for (const std::vector<std::string>& game : games) {
        ASSERT_GE(game.size(), 7u);
        EXPECT_EQ(game[1], "1");
        EXPECT_EQ(game[3], "7,7 8,8 6,8");
        EXPECT_TRUE(game[6] == "five" || game[6] == "full") << game[6] << (game.size() > 7 ? game[7] : "");
        const std::optional<Opening> moves = parseOpening(game[4]);
        ASSERT_TRUE(moves.has_value());
        Opening all = {{7, 7}, {8, 8}, {6, 8}};
        all.insert(all.end(), moves->begin(), moves->end());
        EXPECT_TRUE(fitsBoard(all, 15));
        // Five wins for the side that made the last move; the opening left white to move.
        if (game[6] == "five") {
            EXPECT_EQ(game[5], moves->size() % 2 == 1 ? "0-1" : "1-0");
        }
    }
    EXPECT_NE(games[0][2], games[1][2]);  // colours swapped

    // The same games as SGF, a line each, every stone a move, and as PGN.
    std::ifstream sgf(settings.sgfPath);
    std::size_t sgfGames = 0;
    for (std::string line; std::getline(sgf, line); ++sgfGames) {
        ASSERT_LT(sgfGames, games.size());
        EXPECT_TRUE(line.starts_with("(;FF[4]GM[4]CA[UTF-8]AP[morrow-match]SZ[15]RU[exact5]GN[game ")) << line;
        EXPECT_NE(line.find("]RE[" + std::string(games[sgfGames][5] == "1-0" ? "B+" : games[sgfGames][5] == "0-1" ? "W+" : "0") + "]"),
                  std::string::npos)
            << line;
        const std::string moves = line.substr(line.find(";B["));
        EXPECT_TRUE(moves.starts_with(";B[hh];W[ii];B[gi]")) << line;
        EXPECT_EQ(static_cast<std::size_t>(std::count(moves.begin(), moves.end(), ';')),
                  3 + parseOpening(games[sgfGames][4])->size());
    }
    EXPECT_EQ(sgfGames, games.size());
    std::ifstream pgn(settings.pgnPath);
    const std::string pgnText{std::istreambuf_iterator<char>(pgn), std::istreambuf_iterator<char>()};
    EXPECT_NE(pgnText.find("[Round \"2\"]"), std::string::npos) << pgnText;

    // Training data: a line per move of the games, each with the engine's score.
    std::ifstream data(settings.dataPath);
    std::size_t moves = 0, positions = 0;
    for (const std::vector<std::string>& game : games) moves += parseOpening(game[4])->size();
    for (std::string line; std::getline(data, line);) {
        if (line.starts_with("#")) continue;
        ++positions;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 5) << line;
        EXPECT_EQ(line.find("\t?\t"), std::string::npos) << "a move without the engine's score: " << line;
    }
    EXPECT_EQ(positions, moves);
}

}  // namespace
}  // namespace morrow::match
