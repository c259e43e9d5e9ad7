// The soak referee: two engine processes play many very fast games against
// each other, as a board manager would run them, on random board sizes with
// random settings, pondering in half of the games, two search threads in a
// quarter of them, a match clock that binds in a third of them, and YXSTOP,
// TAKEBACK and RESTART sprinkled in. Every move must be legal and on time,
// every other answer the one expected, and neither process may crash or hang.
//
//   morrow-referee [--engine PATH] [--games N] [--seed S] [--tolerance-ms T] [--rules freestyle,exact5,renju,caro]
//
// As a tournament manager does, each engine gets the memory limit, the rule
// and its number of threads right before its first move of every game,
// after START and the clock, and that move is timed from the write of its
// command like every other: whatever the engine does with the settings is
// on its clock. The tolerance is slack on the turn limit; the match clock
// has none.
//
// Under renju (rule 4) a forbidden move of black, judged by the literal rule,
// is a fault like an illegal one. Prints one line per game and a summary;
// exits with status 1 at the first fault, after printing the game's recent lines.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/number_text.h"
#include "harness/referee_board.h"
#include "harness/rule_names.h"
#include "harness/temp_directory.h"

namespace {

using morrow::harness::InteractiveEngine;
using morrow::harness::isMoveLine;
using morrow::harness::readNumber;
using morrow::harness::RefereeBoard;
using morrow::harness::RefereeRule;
using morrow::harness::TempDirectory;
using Clock = InteractiveEngine::Clock;
using std::chrono::milliseconds;

struct Options {
    std::string engine = MORROW_ENGINE_PATH;  // the engine program of this build unless another is named
    int games = 300;
    std::uint32_t seed = 1;
    int toleranceMs = 150;     // slack beyond the turn limit for pipes and a loaded machine
    // INFO RULE values to draw from: 1 exactly five, 0 five or more, 4 renju, 8 caro
    std::vector<int> rules{0, 1, 4, 8};
};

// The smallest margin seen and where.
struct WorstMargin {
    std::int64_t ms = std::numeric_limits<std::int64_t>::max();
    std::string where;

    void see(std::int64_t marginMs, const std::string& place) {
        if (marginMs >= ms) return;
        ms = marginMs;
        where = place;
    }
    std::string text() const {
        return where.empty() ? "none" : std::to_string(ms) + " ms (" + where + ")";
    }
};

struct Totals {
    int games = 0;
    long moves = 0;
    int ponderGames = 0;
    int threadGames = 0;  // played with two search threads
    int stops = 0;
    int takebacks = 0;
    int restarts = 0;
    int clockGames = 0;  // played with a match clock that binds
    WorstMargin turn;           // turn limit minus answer time, over the moves after each engine's first
    WorstMargin firstMoveTurn;  // the same over each engine's first move of a game
    WorstMargin clock;          // time left on the match clock minus answer time, where the clock binds
};

[[noreturn]] void fail(const std::deque<std::string>& transcript, const std::string& what) {
    std::fprintf(stderr, "soak: FAULT: %s\nlast lines (> sent to, < received from engine 0/1):\n", what.c_str());
    for (const std::string& line : transcript) std::fprintf(stderr, "  %s\n", line.c_str());
    std::exit(1);
}

class Referee {
public:
    Referee(const Options& options, const std::filesystem::path& folder) : options_(options), random_(options.seed) {
        for (int i = 0; i < 2; ++i) {
            engines_[i] = std::make_unique<InteractiveEngine>(morrow::harness::startChildProcess({options.engine}, folder));
            if (!engines_[i]->started()) fail(transcript_, "engine could not be started");
        }
    }

    void playGame(Totals& totals) {
        const bool square = chance(70);
        const int width = draw(5, 20);
        const int height = square ? width : draw(5, 20);
        const int rule = options_.rules[static_cast<std::size_t>(draw(0, static_cast<int>(options_.rules.size()) - 1))];
        const bool pondering = chance(50);
        // Some games on two threads, under the tournaments' memory limit,
        // which gives them room; the others mostly under it too, some under a
        // small limit.
        const bool twoThreads = chance(25);
        const int memoryBytes = !twoThreads && chance(15) ? draw(1, 64) << 20 : 367001600;
        turnMs_ = draw(15, 60);
        // A match clock that binds: between an eighth and a half of a turn
        // per square, so that many games run it down towards a full board.
        const bool clockGame = chance(33);
        const int cells = width * height;
        const int matchMs = clockGame ? std::max(200, draw(cells * turnMs_ / 8, cells * turnMs_ / 2)) : 1000000;
        timeLeftMs_ = {matchMs, matchMs};

        for (int i = 0; i < 2; ++i) {
            send(i, square ? "START " + std::to_string(width) : "RECTSTART " + std::to_string(width) + "," + std::to_string(height));
            expectLineStarting(i, "OK", milliseconds(5000));
            send(i, "INFO TIMEOUT_MATCH " + std::to_string(matchMs));
            send(i, "INFO TIMEOUT_TURN " + std::to_string(turnMs_));
            send(i, std::string("INFO PONDERING ") + (pondering ? "1" : "0"));
            // A user's changes between games (a table cleared or resized)
            // are done before the game: the referee waits for them.
            randomInfo(i);
            send(i, "ABOUT");
            expectLineStarting(i, "name=", milliseconds(10000));
        }
        totals.ponderGames += pondering;
        totals.threadGames += twoThreads;
        totals.clockGames += clockGame;
        // Right before each engine's first move: the memory limit, the rule
        // and the threads, with nothing waited for.
        const std::array<std::string, 3> gameSetup = {"INFO MAX_MEMORY " + std::to_string(memoryBytes),
                                                      "INFO RULE " + std::to_string(rule),
                                                      std::string("INFO THREAD_NUM ") + (twoThreads ? "2" : "1")};
        std::array<bool, 2> setupSent{false, false};

        RefereeBoard board(width, height, static_cast<RefereeRule>(rule));
        std::vector<std::array<int, 2>> moves;
        std::array<bool, 2> needsBoard{false, false};
        int mover = 0;
        std::string command = "BEGIN";
        const bool restartDue = chance(8);
        const int restartPly = draw(2, 12);
        for (int ply = 0;; ++ply) {
            if (restartDue && ply == restartPly) {
                // The manager starts the position over and sends it whole.
                for (int i = 0; i < 2; ++i) {
                    send(i, "RESTART");
                    expectLineStarting(i, "OK", milliseconds(5000));
                }
                needsBoard = {true, true};
                ++totals.restarts;
            }
            send(mover, "INFO TIME_LEFT " + std::to_string(timeLeftMs_[mover]));
            const bool firstMove = !setupSent[mover];
            if (firstMove)
                for (const std::string& line : gameSetup) send(mover, line);
            setupSent[mover] = true;
            // The move is timed from the write of its command on.
            const auto sent = Clock::now();
            const bool needsBoardSent = needsBoard[mover];
            if (needsBoardSent) {
                send(mover, "BOARD");
                for (std::size_t m = 0; m < moves.size(); ++m) {
                    const int who = board.at(moves[m][0], moves[m][1]) == mover + 1 ? 1 : 2;
                    send(mover, std::to_string(moves[m][0]) + "," + std::to_string(moves[m][1]) + "," + std::to_string(who));
                }
                send(mover, "DONE");
                needsBoard[mover] = false;
            } else {
                send(mover, command);
            }
            if (chance(6)) {
                // The manager stops the thought early; the move still comes.
                std::this_thread::sleep_for(milliseconds(draw(0, turnMs_ / 2)));
                send(mover, "YXSTOP");
                ++totals.stops;
            }
            int x = -1;
            int y = -1;
            const int lateMs = turnMs_ + options_.toleranceMs;
            readMove(mover, sent, std::min(lateMs, timeLeftMs_[mover]), x, y);
            const std::int64_t answeredMs = std::chrono::duration_cast<milliseconds>(Clock::now() - sent).count();
            const std::string where = "game " + std::to_string(totals.games + 1) + " ply " + std::to_string(ply) + ", " +
                                      (needsBoardSent ? "BOARD" : command) + (firstMove ? " (first move)" : "") +
                                      ", turn " + std::to_string(turnMs_) + " ms";
            (firstMove ? totals.firstMoveTurn : totals.turn).see(turnMs_ - answeredMs, where);
            if (clockGame)
                totals.clock.see(timeLeftMs_[mover] - answeredMs, where + ", " + std::to_string(timeLeftMs_[mover]) +
                                                                      " ms left, " + std::to_string(moves.size()) +
                                                                      " of " + std::to_string(cells) + " squares taken");
            if (answeredMs > lateMs)
                fail(transcript_, "move after " + std::to_string(answeredMs) + " ms, turn limit " + std::to_string(turnMs_) +
                                      (firstMove ? " (the engine's first move of the game)" : ""));
            // The match clock has no tolerance.
            if (answeredMs > timeLeftMs_[mover])
                fail(transcript_, "move after " + std::to_string(answeredMs) + " ms with " +
                                      std::to_string(timeLeftMs_[mover]) + " ms left on the match clock, " +
                                      std::to_string(moves.size()) + " of " + std::to_string(cells) + " squares taken");
            if (!board.isFree(x, y)) fail(transcript_, "illegal move " + std::to_string(x) + "," + std::to_string(y));
            if (board.isForbidden(x, y, mover + 1))
                fail(transcript_, "forbidden move " + std::to_string(x) + "," + std::to_string(y));
            timeLeftMs_[mover] -= static_cast<int>(answeredMs);

            if (chance(4)) {
                // A user takes the engine's move back and puts it again.
                send(mover, "TAKEBACK " + std::to_string(x) + "," + std::to_string(y));
                expectLineStarting(mover, "OK", milliseconds(5000));
                send(mover, "PLAY " + std::to_string(x) + "," + std::to_string(y));
                ++totals.takebacks;
            }
            board.place(x, y, mover + 1);
            moves.push_back({x, y});
            ++totals.moves;
            if (board.makesFive(x, y) || board.full()) break;
            command = "TURN " + std::to_string(x) + "," + std::to_string(y);
            mover ^= 1;
        }
        ++totals.games;
        std::printf("game %d: %dx%d %s, %s, %zu moves, turn %d ms, match %s\n", totals.games, width, height, morrow::harness::ruleName(rule).c_str(),
                    pondering ? "pondering" : "no pondering", moves.size(), turnMs_,
                    clockGame ? (std::to_string(matchMs) + " ms").c_str() : "unbounded");
        std::fflush(stdout);
    }

    void end() {
        for (int i = 0; i < 2; ++i) {
            send(i, "END");
            const int status = engines_[i]->waitForExit(milliseconds(10000));
            if (status != 0) fail(transcript_, "engine " + std::to_string(i) + " ended with status " + std::to_string(status));
        }
    }

private:
    bool chance(int percent) { return draw(0, 99) < percent; }
    int draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void note(std::string line) {
        transcript_.push_back(std::move(line));
        if (transcript_.size() > 60) transcript_.pop_front();
    }

    void send(int engine, const std::string& line) {
        note("> " + std::to_string(engine) + " " + line);
        engines_[engine]->send(line);
    }

    // Settings a manager or a user may change between games.
    void randomInfo(int engine) {
        if (chance(20)) send(engine, "INFO CAUTION_FACTOR " + std::to_string(draw(0, 4)));
        if (chance(15)) {
            send(engine, "INFO HASH_SIZE " + std::to_string(draw(256, 16384)));
            expectLineStarting(engine, "MESSAGE INFO HASH_SIZE ", milliseconds(5000));
        }
        if (chance(20)) send(engine, std::string("INFO SHOW_DETAIL ") + (chance(50) ? "1" : "0"));
        if (chance(10)) send(engine, "YXHASHCLEAR");
    }

    // Reads until the move, which must come within the time allowed (and a
    // generous allowance, so that a late move is told apart from a hang).
    // Information lines are skipped; anything else is a fault.
    void readMove(int engine, Clock::time_point sent, int allowedMs, int& x, int& y) {
        const auto deadline = sent + milliseconds(allowedMs + 10000);
        for (;;) {
            const std::optional<std::string> line = engines_[engine]->readLine(deadline);
            if (!line) fail(transcript_, "no move from engine " + std::to_string(engine) + " (hang or crash)");
            note("< " + std::to_string(engine) + " " + *line);
            if (isMoveLine(*line, &x, &y)) return;
            if (!line->starts_with("MESSAGE") || line->find("BAD COMMAND") != std::string::npos)
                fail(transcript_, "unexpected line while waiting for a move");
        }
    }

    void expectLineStarting(int engine, std::string_view prefix, milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            const std::optional<std::string> line = engines_[engine]->readLine(deadline);
            if (!line) fail(transcript_, "no answer from engine " + std::to_string(engine));
            note("< " + std::to_string(engine) + " " + *line);
            if (line->starts_with(prefix)) return;
            if (!line->starts_with("MESSAGE")) fail(transcript_, "expected " + std::string(prefix));
        }
    }

    const Options& options_;
    std::mt19937 random_;
    std::array<std::unique_ptr<InteractiveEngine>, 2> engines_;
    std::deque<std::string> transcript_;
    int turnMs_ = 0;
    std::array<int, 2> timeLeftMs_{};
};

constexpr const char* kUsage =
    "usage: morrow-referee [--engine PATH] [--games N] [--seed S] [--tolerance-ms T] [--rules R,R...]\n"
    "  --rules  the rules the games draw from, by name or INFO RULE number: freestyle, exact5, renju,\n"
    "           caro (default all four)\n";

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr, "morrow-referee: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

// The option's value as a number from low to high.
template <typename Number>
Number numberOption(std::string_view word, std::string_view value, Number low, Number high) {
    const std::optional<Number> number = readNumber<Number>(value);
    if (!number || *number < low || *number > high)
        usage(std::string(word) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high));
    return *number;
}

// The rules of a comma-separated list of names or numbers.
std::vector<int> readRules(std::string_view list) {
    std::vector<int> rules;
    for (std::size_t at = 0; at <= list.size();) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string_view word = list.substr(at, comma - at);
        const std::optional<int> rule = morrow::harness::readRule(word);
        if (!rule) usage("--rules takes " + morrow::harness::ruleChoices() + ", not \"" + std::string(word) + "\"");
        rules.push_back(*rule);
        at = comma + 1;
    }
    return rules;
}

Options readOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i += 2) {
        const std::string_view word = argv[i];
        if (i + 1 == argc) usage(std::string(word) + " needs a value");
        const std::string_view value = argv[i + 1];
        if (word == "--engine") {
            options.engine = std::filesystem::absolute(value).lexically_normal().string();
        } else if (word == "--games") {
            options.games = numberOption(word, value, 1, 100000000);
        } else if (word == "--seed") {
            options.seed = numberOption<std::uint32_t>(word, value, 0, UINT32_MAX);
        } else if (word == "--tolerance-ms") {
            options.toleranceMs = numberOption(word, value, 0, 60000);
        } else if (word == "--rules") {
            options.rules = readRules(value);
        } else {
            usage("unknown option " + std::string(word));
        }
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = readOptions(argc, argv);
    TempDirectory folder;
    Referee referee(options, folder.path());
    Totals totals;
    const auto started = Clock::now();
    for (int game = 0; game < options.games; ++game) referee.playGame(totals);
    referee.end();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count();
    std::printf(
        "soak: %d games (%d with pondering, %d on two threads, %d with a match clock), %ld moves, %d YXSTOP, "
        "%d TAKEBACK, %d RESTART, %lld s, seed %u\n"
        "soak: worst margins (time allowed minus answer time): turn limit %s; turn limit on an engine's first "
        "move of a game %s; match clock %s\n",
        totals.games, totals.ponderGames, totals.threadGames, totals.clockGames, totals.moves, totals.stops,
        totals.takebacks, totals.restarts, static_cast<long long>(seconds), options.seed, totals.turn.text().c_str(),
        totals.firstMoveTurn.text().c_str(), totals.clock.text().c_str());
    return 0;
}
