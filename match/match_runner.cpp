/*
 * Plays the games of a match on several threads and keeps the score, the statistics and the output
 * files. run() opens the files, starts the workers, joins them and prints the summary. Each worker
 * starts two engines of its own, then loops: takeGame() gives it a number, restartEngines() renews
 * processes where needed, playGame() plays and finish() books the result. The workers share the
 * tally, the game counter, the stop flag and the files under one mutex, which must not be held
 * when a method that locks it is called. An SPRT decision or an interrupt ends the handing out of
 * games.
 */
#include "match/match_runner.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "harness/duration_text.h"
#include "harness/interrupt.h"
#include "harness/rule_names.h"
#include "match/engine_player.h"
#include "match/game_formats.h"
#include "match/training_data.h"

namespace morrow::match {

namespace {

// Counts for one engine over all workers. The first five are games it lost in that way; the last
// three count processes and are updated outside finish().
struct EngineFaults {
    int time = 0;
    int illegal = 0;
    int crash = 0;
    int silence = 0;
    int garbage = 0;
    // Counted before the new start is tried, so a failed attempt is included. A process replaced
    // because it has played its share of games is not counted here, only in processes.
    int restarts = 0;      // processes started again after a crash, silence or garbage
    int processes = 0;     // processes started in all
    int uncleanExits = 0;  // END not followed by a clean exit in time
};

// The running totals of the match, changed under the runner's mutex_. Arrays of two are indexed by
// engine (0 is the first), except colourWins, which is indexed by colour.
struct Tally {
    MatchScore score;  // the first engine's view
    PairCounts pairs;  // the same over the pairs of games of one opening
    std::map<int, double> halfPairs;  // pair number -> the first engine's points in the one game of it finished
    std::array<EngineFaults, 2> faults;
    std::array<int, 2> colourWins{};  // games won by black, by white
    std::array<std::int64_t, 2> thinkingMs{};
    std::array<int, 2> moves{};
    std::int64_t gameMs = 0;  // wall time of all games
    int games = 0;
    // INT64_MAX stands for no margin seen; the summary then leaves that part of its line out.
    std::int64_t closestTurnMarginMs = INT64_MAX;
    std::int64_t closestClockMarginMs = INT64_MAX;
    // Leaves Continue at most once and is not revised afterwards, although games still running go
    // on adding to the counts.
    SprtDecision decision = SprtDecision::Continue;
};

// The value rounded to the unit, with no minus sign on a zero.
double rounded(double value, double unit) {
    const double r = std::round(value / unit) * unit;
    // -0.04 with unit 0.1 becomes round(-0.4) = -0.0, which compares equal to 0 and is returned as
    // a plain 0, so that formatElo prints +0.0 and not -0.0.
    return r == 0 ? 0 : r;
}

// The sign is always shown for finite values: 12.34 becomes "+12.3". Infinite ones are given as
// words, before any rounding.
std::string formatElo(double elo) {
    if (std::isinf(elo)) return elo > 0 ? "+inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", rounded(elo, 0.1));
    return text;
}

// Gives the form "Elo +12.3 [-5.0, +30.1] LOS 91.2%", the brackets holding the low and high ends
// of the estimate.
std::string describeEstimate(const MatchScore& score) {
    const EloEstimate elo = estimateElo(score);
    char text[96];
    std::snprintf(text, sizeof text, "Elo %s [%s, %s] LOS %.1f%%", formatElo(elo.elo).c_str(),
                  formatElo(elo.low).c_str(), formatElo(elo.high).c_str(), 100 * likelihoodOfSuperiority(score));
    return text;
}

// The ratio is shown between the two bounds of the test, so a reader sees how far it still has to
// go.
std::string describeLlr(double llr, const SprtSettings& sprt) {
    char text[96];
    std::snprintf(text, sizeof text, "LLR %.2f [%.2f, %.2f]", rounded(llr, 0.01), sprtLowerBound(sprt),
                  sprtUpperBound(sprt));
    return text;
}

// Over single games, for information only; the match is decided by the ratio over the pairs.
std::string describeSprt(const MatchScore& score, const SprtSettings& sprt) {
    return describeLlr(sprtLogLikelihoodRatio(score, sprt.elo0, sprt.elo1), sprt);
}

// Chosen over the one above by the type of its argument. It uses the same pair counts as the
// decision made in finish().
std::string describeSprt(const PairCounts& pairs, const SprtSettings& sprt) {
    return describeLlr(pairSprtLogLikelihoodRatio(pairs, sprt.elo0, sprt.elo1), sprt);
}

// "pairs a/b/c/d/e Elo x [lo, hi]": the pairs scored 0, 1/2, 1, 3/2 and 2.
std::string describePairs(const PairCounts& pairs) {
    const EloEstimate elo = estimatePairElo(pairs);
    const auto& n = pairs.counts;
    char text[128];
    std::snprintf(text, sizeof text, "pairs %d/%d/%d/%d/%d Elo %s [%s, %s]", n[0], n[1], n[2], n[3], n[4],
                  formatElo(elo.elo).c_str(), formatElo(elo.low).c_str(), formatElo(elo.high).c_str());
    return text;
}

// Black's points come first, unlike the PGN of pgnGame, where 1-0 is a win of white. A winner that
// is neither colour is a draw.
const char* resultText(int winner) { return winner == Black ? "1-0" : winner == White ? "0-1" : "1/2-1/2"; }

// One object serves one match: the game counter and the stop flag are not reset, so run() is to be
// called once.
class MatchRunner {
public:
    explicit MatchRunner(const MatchSettings& settings) : settings_(settings) {}

    // Returns 2 when a file cannot be written or an engine does not start, 130 after an interrupt,
    // else 0. The files are opened before any engine is started, so a bad path costs no games.
    // Opening empties a file that exists already.
    int run() {
        if (!settings_.recordPath.empty()) {
            record_.open(settings_.recordPath);
            if (!record_) {
                std::printf("match: cannot write %s\n", settings_.recordPath.c_str());
                return 2;
            }
            record_ << "# game\topening\tblack\topening stones\tmoves\tresult (black-white)\tend\tdetail\n";
        }
        for (const auto& [path, file] : {std::pair{&settings_.dataPath, &data_}, std::pair{&settings_.sgfPath, &sgf_},
                                         std::pair{&settings_.pgnPath, &pgn_}}) {
            // The stream of an empty path stays closed, and finish() later asks is_open() to know
            // which files are wanted.
            if (path->empty()) continue;
            file->open(*path);
            if (!*file) {
                std::printf("match: cannot write %s\n", path->c_str());
                return 2;
            }
        }
        if (data_.is_open()) data_ << kTrainingDataHeader;
        const std::time_t now = std::time(nullptr);
        char date[16];
        // localtime returns storage shared by the whole program, and it is read here before the
        // workers exist. Taking the date once also gives the games of a match that runs past
        // midnight the same day.
        std::strftime(date, sizeof date, "%Y-%m-%d", std::localtime(&now));
        date_ = date;
        printHeader();
        started_ = Clock::now();
        std::vector<std::thread> workers;
        for (int i = 0; i < settings_.concurrency; ++i) workers.emplace_back([this] { work(); });
        // After the joins no other thread touches the tally, which is why printSummary() reads it
        // without the lock.
        for (std::thread& worker : workers) worker.join();
        // One worker that could not start its engines fails the whole match: there is no summary,
        // though games finished by other workers have been printed and recorded.
        if (cannotStart_) return 2;
        printSummary();
        return harness::interrupted() ? 130 : 0;  // the status of a program ended by Ctrl-C
    }

private:
    void printHeader() const {
        const GameSettings& game = settings_.game;
        const TimeControl& time = game.time;
        std::printf("first:  %s\nsecond: %s\n", settings_.engines[0].c_str(), settings_.engines[1].c_str());
        std::string limits;
        // A node limit is named first, then a depth; 0 in both means that the clock applies.
        if (time.nodes != 0) {
            limits = std::to_string(time.nodes) + " nodes per move";
        } else if (time.depth != 0) {
            limits = "depth " + std::to_string(time.depth) + " per move";
        } else {
            limits = std::to_string(time.gameMs) + " ms per game, " + std::to_string(time.moveMs) + " ms per move, " +
                     std::to_string(time.incrementMs) + " ms increment, tolerance " +
                     std::to_string(game.toleranceMs) + " ms on the turn limit (none on the match clock)";
        }
        std::printf("%d games (game 2k and 2k+1 a pair: one opening, each engine black once), %dx%d, rule %s, %s, "
                    "pondering %s, %d at once, %zu openings\n",
                    settings_.games,
                    game.size, game.size, harness::ruleName(game.rule).c_str(), limits.c_str(), game.pondering ? "on" : "off",
                    settings_.concurrency, settings_.openings.size());
        std::printf("before each first move: max_memory %s, threads %s; a process plays %s\n",
                    game.maxMemoryBytes == 0 ? "not sent" : std::to_string(game.maxMemoryBytes).c_str(),
                    game.threads == 0 ? "not sent" : std::to_string(game.threads).c_str(),
                    settings_.gamesPerProcess == 0 ? "every game of its pair"
                                                   : (std::to_string(settings_.gamesPerProcess) + " games at most").c_str());
        if (settings_.sprt)
            std::printf("SPRT elo0 %.1f elo1 %.1f alpha %.3f beta %.3f, decided on the pairs\n", settings_.sprt->elo0,
                        settings_.sprt->elo1, settings_.sprt->alpha, settings_.sprt->beta);
        // Output to a pipe or file is buffered in blocks, so without this the header could stay
        // unseen until much later.
        std::fflush(stdout);
    }

    // The next game to play, or -1 when the match is over.
    int takeGame() {
        std::lock_guard lock(mutex_);
        // stop_ and an interrupt only keep new games from being given out; finish() still books
        // games that were running when an SPRT decision came. Numbers go out in order, so the two
        // games of a pair are often played at the same time by different workers.
        if (stop_ || harness::interrupted() || nextGame_ >= settings_.games) return -1;
        return nextGame_++;
    }

    // Each pair of games at once has processes of its own, started for the
    // match: no process has played before its first game.
    void work() {
        // Indexed by engine, not by colour; the colours are set afresh for each game.
        std::array<std::unique_ptr<EnginePlayer>, 2> engines;
        std::array<int, 2> gamesOfProcess{};
        for (int i = 0; i < 2; ++i) {
            const char* which = i == 0 ? "first" : "second";
            engines[i] = std::make_unique<EnginePlayer>(splitCommandLine(settings_.engines[i]), which);
            if (const std::string problem = startEngine(*engines[i], i); !problem.empty()) {
                std::lock_guard lock(mutex_);
                // With several workers the same command tends to fail in each of them, so only the
                // first failure is printed. stop_ then keeps the others from taking further games.
                if (!cannotStart_)
                    std::printf("match: the %s engine (%s) %s\n", which, settings_.engines[i].c_str(), problem.c_str());
                cannotStart_ = stop_ = true;
                return;
            }
            // Taken after startEngine(), which locks mutex_ itself; a std::mutex locked twice by
            // one thread is an error.
            std::lock_guard lock(mutex_);
            about_[i] = engines[i]->about();
        }
        for (int game; (game = takeGame()) >= 0;) {
            // Even games give black to the first engine, odd ones to the second. With 3 openings,
            // game 7 has the second engine black and opening 7 / 2 % 3 = 0, the first opening
            // again.
            const int blackEngine = game % 2;
            const Opening& opening = settings_.openings[static_cast<std::size_t>(game / 2) % settings_.openings.size()];
            const std::array<EnginePlayer*, 2> players{engines[blackEngine].get(), engines[1 - blackEngine].get()};
            const auto started = Clock::now();
            GameResult result;
            // When restartEngines() returns true it has already filled in the result as a loss,
            // and no game is played. The wall time below includes any restart, as the clock was
            // read before it.
            if (!restartEngines(engines, gamesOfProcess, blackEngine, result))
                result = playGame(players, opening, settings_.game);
            for (int& games : gamesOfProcess) ++games;
            if (harness::interrupted()) {
                // A game cut short is no result, whatever the engines did as it was cut.
                std::lock_guard lock(mutex_);
                ++abandoned_;
                break;
            }
            const std::int64_t wallMs = std::chrono::duration_cast<milliseconds>(Clock::now() - started).count();
            finish(game, blackEngine, opening, result, wallMs);
        }
        // After an interrupt the engines are ended at once, a search running or not.
        for (int i = 0; i < 2; ++i) {
            if (harness::interrupted()) {
                engines[i].reset();
            } else {
                endEngine(*engines[i], i);
            }
        }
    }

    // Empty when the engine started, else why it cannot play.
    std::string startEngine(EnginePlayer& engine, int index) {
        {
            // The inner block frees the lock before start(), so one engine slow to start does not
            // hold up the other workers.
            std::lock_guard lock(mutex_);
            ++tally_.faults[index].processes;
        }
        return engine.start(settings_.game.setupTime());
    }

    void endEngine(EnginePlayer& engine, int index) {
        // Leaves time for a move still being thought about: with 1000 ms a move and 100 ms
        // tolerance the sum is 3100, so 5000 applies; with 10000 ms a move it is 12100. The wait
        // happens without the lock.
        const milliseconds exitTime(std::max(5000, settings_.game.time.moveMs + settings_.game.toleranceMs + 2000));
        const bool clean = engine.end(exitTime);
        std::lock_guard lock(mutex_);
        tally_.faults[index].uncleanExits += !clean;
    }

    // Starts again the engines that a game left broken, and those that have
    // played their share of games (ended with END first). When one does not
    // start, it loses the coming game as a crash (true is returned).
    bool restartEngines(const std::array<std::unique_ptr<EnginePlayer>, 2>& engines, std::array<int, 2>& gamesOfProcess,
                        int blackEngine, GameResult& result) {
        for (int i = 0; i < 2; ++i) {
            // gamesPerProcess 0 sets no limit. With 10, the process that has played 10 games is
            // replaced before the next one.
            const bool used = settings_.gamesPerProcess != 0 && gamesOfProcess[i] >= settings_.gamesPerProcess;
            if (!engines[i]->broken() && !used) continue;
            // A broken engine gets no END and counts as a restart, even when it has also played
            // its share. The lock ends with this branch, as startEngine() below takes it again.
            if (engines[i]->broken()) {
                std::lock_guard lock(mutex_);
                ++tally_.faults[i].restarts;
            } else {
                endEngine(*engines[i], i);
            }
            gamesOfProcess[i] = 0;
            if (startEngine(*engines[i], i).empty()) continue;
            // Marks the engine so that the next call tries to start it again.
            engines[i]->markBroken();
            // The loss is written by colour, as playGame() would report it; finish() turns it back
            // into the engine and adds the crash. If engine 0 fails here, engine 1 is not looked
            // at until the next game.
            const int colour = i == blackEngine ? Black : White;
            result.winner = colour == Black ? White : Black;
            result.end = GameEnd::Crash;
            result.detail = std::string(colour == Black ? "black" : "white") + " could not be started again";
            return true;
        }
        return false;
    }

    // Holds the lock from start to end, so the counts, the files and the printed line of one game
    // belong together and the lines of two games do not mix. Games are booked as they finish, so
    // their numbers may be out of order in the files.
    void finish(int game, int blackEngine, const Opening& opening, const GameResult& result, std::int64_t wallMs) {
        std::lock_guard lock(mutex_);
        // From colour to engine: in game 3 the second engine is black, so a win of black gives 1
        // here and is a loss in the score, which is the first engine's view.
        const int winnerEngine = result.winner < 0 ? -1 : result.winner == Black ? blackEngine : 1 - blackEngine;
        MatchScore& score = tally_.score;
        if (winnerEngine < 0) {
            ++score.draws;
        } else {
            ++(winnerEngine == 0 ? score.wins : score.losses);
            ++tally_.colourWins[result.winner];
        }
        const double points = winnerEngine < 0 ? 0.5 : winnerEngine == 0 ? 1 : 0;
        // For the first finished game of a pair this stores its points and first is true. For the
        // other one try_emplace changes nothing, and half points to the points stored before, so
        // the order in which the two finish does not matter.
        const auto [half, first] = tally_.halfPairs.try_emplace(game / 2, points);
        const bool pairDone = !first;
        if (pairDone) {
            // Pair points run from 0 to 2 in halves, doubled to an index from 0 to 4: a win and a
            // draw make 1.5 and go to counts[3]. A pair of which only one game finishes stays in
            // halfPairs and is counted in the game score alone.
            ++tally_.pairs.counts[static_cast<std::size_t>(std::lround(2 * (half->second + points)))];
            tally_.halfPairs.erase(half);
        }
        // A five is an ordinary loss; any other end with a winner is charged to the loser, whose
        // index is 1 - winnerEngine.
        if (winnerEngine >= 0 && result.end != GameEnd::Five) {
            EngineFaults& faults = tally_.faults[1 - winnerEngine];
            switch (result.end) {
                case GameEnd::Time: ++faults.time; break;
                case GameEnd::Illegal: ++faults.illegal; break;
                case GameEnd::Crash: ++faults.crash; break;
                case GameEnd::Silence: ++faults.silence; break;
                case GameEnd::Garbage: ++faults.garbage; break;
                default: break;
            }
        }
        // The result keeps its times and move counts by colour, the tally by engine, so they are
        // crossed over here.
        for (const int colour : {Black, White}) {
            const int engine = colour == Black ? blackEngine : 1 - blackEngine;
            tally_.thinkingMs[engine] += result.thinkingMs[colour];
            tally_.moves[engine] += result.moveCounts[colour];
        }
        tally_.closestTurnMarginMs = std::min(tally_.closestTurnMarginMs, result.closestTurnMarginMs);
        tally_.closestClockMarginMs = std::min(tally_.closestClockMarginMs, result.closestClockMarginMs);
        tally_.gameMs += wallMs;
        ++tally_.games;
        // Tested only when a pair is complete, as a single game does not change the pair counts.
        // Once decided, the verdict stands, even if games still running later move the ratio back
        // between the bounds.
        if (settings_.sprt && pairDone && tally_.decision == SprtDecision::Continue) {
            tally_.decision = pairSprtDecision(tally_.pairs, *settings_.sprt);
            if (tally_.decision != SprtDecision::Continue) stop_ = true;
        }

        if (record_.is_open()) {
            // Games and openings are numbered from 1 in the file. The opening uses the same
            // formula as work(): game 7 of 3 openings is written as game 8, opening 1.
            record_ << game + 1 << '\t' << game / 2 % settings_.openings.size() + 1 << '\t'
                    << (blackEngine == 0 ? "first" : "second") << '\t' << formatStones(opening) << '\t' << formatStones(result.moves)
                    << '\t' << resultText(result.winner) << '\t' << gameEndWord(result.end) << '\t' << result.detail
                    << '\n';
            // Flushed after each game, so the finished ones are handed to the system even if the
            // program ends abruptly.
            record_.flush();
        }
        if (data_.is_open()) {
            writeTrainingPositions(data_, settings_.game, opening, result);
            data_.flush();
        }
        if (sgf_.is_open() || pgn_.is_open()) {
            GameFacts facts;
            facts.number = game + 1;
            // Black's command line goes first, as GameFacts expects, whichever engine that is. The
            // two pointers set below are good only during this call.
            facts.players = {settings_.engines[blackEngine], settings_.engines[1 - blackEngine]};
            facts.size = settings_.game.size;
            facts.rule = settings_.game.rule;
            facts.date = date_;
            facts.opening = &opening;
            facts.result = &result;
            if (sgf_.is_open()) sgf_ << sgfGame(facts) << std::flush;
            if (pgn_.is_open()) pgn_ << pgnGame(facts) << std::flush;
        }
        const char* outcome = winnerEngine < 0 ? "draw" : winnerEngine == 0 ? "first wins" : "second wins";
        // The strings made by the describe functions live until the end of this statement, which
        // is what keeps their c_str() pointers valid. The first LLR is over the games, the second
        // over the pairs.
        std::printf("game %d/%d, %s black: %s (%s%s%s, %zu moves, %.1f s) | +%d -%d =%d %s%s%s | %s%s%s%s\n", game + 1,
                    settings_.games, blackEngine == 0 ? "first" : "second", outcome, gameEndWord(result.end),
                    result.detail.empty() ? "" : ": ", result.detail.c_str(), result.moves.size(), wallMs / 1000.0,
                    score.wins, score.losses, score.draws, describeEstimate(score).c_str(),
                    settings_.sprt ? " " : "", settings_.sprt ? describeSprt(score, *settings_.sprt).c_str() : "",
                    describePairs(tally_.pairs).c_str(), settings_.sprt ? " " : "",
                    settings_.sprt ? describeSprt(tally_.pairs, *settings_.sprt).c_str() : "", timeLeft().c_str());
        std::fflush(stdout);
    }

    // " | about 12 min 05 s left": the wall time so far per game finished, for
    // the games still to finish (at most, when the SPRT may stop the match
    // sooner); empty once none is left.
    std::string timeLeft() const {
        // Called from finish() with mutex_ held, so it must not lock it again. tally_.games
        // already includes the game just booked.
        const int left = settings_.games - tally_.games;
        if (left <= 0 || tally_.games == 0) return {};
        const auto elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - started_).count();
        // The elapsed time is that of the whole match, so games played at once are accounted for:
        // 10 games in 600000 ms with 30 left give 600000 * 30 / 10 / 1000 = 1800 seconds.
        return std::string(" | ") + (settings_.sprt ? "at most " : "about ") +
               harness::durationText(elapsed * left / tally_.games / 1000) + " left";
    }

    // Runs after the workers are joined. The same results are given twice, by single games and by
    // pairs; the pair figures leave out games whose partner did not finish.
    void printSummary() const {
        const MatchScore& score = tally_.score;
        std::printf("\n");
        if (harness::interrupted())
            std::printf("interrupted: %d of %d games played; the %d being played were left and are not counted\n",
                        tally_.games, settings_.games, abandoned_);
        for (int i = 0; i < 2; ++i) std::printf("%s: %s\n", i == 0 ? "first " : "second", about_[i].c_str());
        std::printf("games %d: first engine wins %d, losses %d, draws %d (score %.1f%%); black won %d, white won %d\n",
                    score.games(), score.wins, score.losses, score.draws, 100 * scoreFraction(score),
                    tally_.colourWins[Black], tally_.colourWins[White]);
        const EloEstimate elo = estimateElo(score);
        std::printf("Elo difference %s, 95%% interval [%s, %s] (per-game variance), LOS %.1f%%\n",
                    formatElo(elo.elo).c_str(), formatElo(elo.low).c_str(), formatElo(elo.high).c_str(),
                    100 * likelihoodOfSuperiority(score));
        const PairCounts& pairs = tally_.pairs;
        const EloEstimate pairElo = estimatePairElo(pairs);
        std::printf("pairs %d (the two games of an opening): the first engine scored 0 in %d, 1/2 in %d, 1 in %d, "
                    "3/2 in %d, 2 in %d (score %.1f%%)\n",
                    pairs.pairs(), pairs.counts[0], pairs.counts[1], pairs.counts[2], pairs.counts[3], pairs.counts[4],
                    100 * pairScoreFraction(pairs));
        std::printf("Elo difference over the pairs %s, 95%% interval [%s, %s] (per-pair variance)\n",
                    formatElo(pairElo.elo).c_str(), formatElo(pairElo.low).c_str(), formatElo(pairElo.high).c_str());
        for (int i = 0; i < 2; ++i) {
            const EngineFaults& f = tally_.faults[i];
            // An engine that made no move shows 0.0 ms instead of dividing by zero.
            std::printf("%s: time losses %d, illegal moves %d, crashes %d, silent %d, garbage %d, restarts %d, "
                        "processes %d, unclean exits %d; %.1f ms per move over %d moves\n",
                        i == 0 ? "first " : "second", f.time, f.illegal, f.crash, f.silence, f.garbage, f.restarts,
                        f.processes, f.uncleanExits, tally_.moves[i] == 0 ? 0.0 : double(tally_.thinkingMs[i]) / tally_.moves[i],
                        tally_.moves[i]);
        }
        if (tally_.games > 0) {
            // The mean length of one game, from the sum of their wall times, not the length of the
            // match divided by its games: 40 games of 30 s, four at once, take about 5 minutes and
            // still show 30.0 s.
            std::printf("%.1f s per game", tally_.gameMs / 1000.0 / tally_.games);
            if (tally_.closestTurnMarginMs != INT64_MAX)
                std::printf("; smallest margin on a move: %lld ms to the turn limit (tolerance %d ms)",
                            static_cast<long long>(tally_.closestTurnMarginMs), settings_.game.toleranceMs);
            if (tally_.closestClockMarginMs != INT64_MAX)
                std::printf(", %lld ms to the match clock (no tolerance)",
                            static_cast<long long>(tally_.closestClockMarginMs));
            std::printf("\n");
        }
        if (settings_.sprt) {
            const char* decision = tally_.decision == SprtDecision::AcceptH1   ? "H1 accepted (elo1)"
                                   : tally_.decision == SprtDecision::AcceptH0 ? "H0 accepted (elo0)"
                                                                               : "no decision";
            // The verdict is the stored one and not worked out again from the ratio printed beside
            // it.
            std::printf("SPRT on the pairs: %s, %s; over the games %s\n", decision,
                        describeSprt(pairs, *settings_.sprt).c_str(), describeSprt(score, *settings_.sprt).c_str());
        }
        std::fflush(stdout);
    }

    // A reference, so the settings must outlive the runner; the workers read them without the
    // lock, since nothing here changes them.
    const MatchSettings& settings_;
    // Guards the tally, about_, nextGame_, stop_, cannotStart_, abandoned_ and writing to the
    // files while workers run.
    std::mutex mutex_;
    Tally tally_;
    // Each worker stores what its own engine says of itself; as they run the same commands, the
    // last one written stands for all.
    std::array<std::string, 2> about_;
    int nextGame_ = 0;
    // Set by an SPRT decision or a failed first start; from then on takeGame() returns -1.
    bool stop_ = false;
    bool cannotStart_ = false;
    std::ofstream record_;
    std::ofstream data_;
    std::ofstream sgf_;
    std::ofstream pgn_;
    std::string date_;  // the day the match started, for the SGF and PGN files
    // Set once before the workers start and only read afterwards.
    Clock::time_point started_;
    int abandoned_ = 0;  // games being played when an interrupt came
};

}  // namespace

// The runner is a temporary that keeps a reference to settings. run() joins its threads before
// returning, so on its normal paths nothing uses the settings after this call.
int runMatch(const MatchSettings& settings) { return MatchRunner(settings).run(); }

}  // namespace morrow::match
