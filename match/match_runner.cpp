#include "match/match_runner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include "match/engine_player.h"
#include "match/training_data.h"

namespace morrow::match {

namespace {

struct EngineFaults {
    int time = 0;
    int illegal = 0;
    int crash = 0;
    int silence = 0;
    int garbage = 0;
    int restarts = 0;
    int uncleanExits = 0;  // END not followed by a clean exit in time
};

struct Tally {
    MatchScore score;  // the first engine's view
    std::array<EngineFaults, 2> faults;
    std::array<int, 2> colourWins{};  // games won by black, by white
    std::array<std::int64_t, 2> thinkingMs{};
    std::array<int, 2> moves{};
    std::int64_t gameMs = 0;  // wall time of all games
    int games = 0;
    std::int64_t closestMarginMs = INT64_MAX;
    SprtDecision decision = SprtDecision::Continue;
};

// The value rounded to the unit, with no minus sign on a zero.
double rounded(double value, double unit) {
    const double r = std::round(value / unit) * unit;
    return r == 0 ? 0 : r;
}

std::string formatElo(double elo) {
    if (std::isinf(elo)) return elo > 0 ? "+inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", rounded(elo, 0.1));
    return text;
}

std::string describeEstimate(const MatchScore& score) {
    const EloEstimate elo = estimateElo(score);
    char text[96];
    std::snprintf(text, sizeof text, "Elo %s [%s, %s] LOS %.1f%%", formatElo(elo.elo).c_str(),
                  formatElo(elo.low).c_str(), formatElo(elo.high).c_str(), 100 * likelihoodOfSuperiority(score));
    return text;
}

std::string describeSprt(const MatchScore& score, const SprtSettings& sprt) {
    char text[96];
    std::snprintf(text, sizeof text, "LLR %.2f [%.2f, %.2f]",
                  rounded(sprtLogLikelihoodRatio(score, sprt.elo0, sprt.elo1), 0.01),
                  sprtLowerBound(sprt), sprtUpperBound(sprt));
    return text;
}

const char* resultText(int winner) { return winner == Black ? "1-0" : winner == White ? "0-1" : "1/2-1/2"; }

class MatchRunner {
public:
    explicit MatchRunner(const MatchSettings& settings) : settings_(settings) {}

    int run() {
        if (!settings_.recordPath.empty()) {
            record_.open(settings_.recordPath);
            if (!record_) {
                std::printf("match: cannot write %s\n", settings_.recordPath.c_str());
                return 2;
            }
            record_ << "# game\topening\tblack\topening stones\tmoves\tresult (black-white)\tend\tdetail\n";
        }
        if (!settings_.dataPath.empty()) {
            data_.open(settings_.dataPath);
            if (!data_) {
                std::printf("match: cannot write %s\n", settings_.dataPath.c_str());
                return 2;
            }
            data_ << kTrainingDataHeader;
        }
        printHeader();
        std::vector<std::thread> workers;
        for (int i = 0; i < settings_.concurrency; ++i) workers.emplace_back([this] { work(); });
        for (std::thread& worker : workers) worker.join();
        if (cannotStart_) return 2;
        printSummary();
        return 0;
    }

private:
    void printHeader() const {
        const GameSettings& game = settings_.game;
        const TimeControl& time = game.time;
        std::printf("first:  %s\nsecond: %s\n", settings_.engines[0].c_str(), settings_.engines[1].c_str());
        std::string limits;
        if (time.nodes != 0) {
            limits = std::to_string(time.nodes) + " nodes per move";
        } else if (time.depth != 0) {
            limits = "depth " + std::to_string(time.depth) + " per move";
        } else {
            limits = std::to_string(time.gameMs) + " ms per game, " + std::to_string(time.moveMs) + " ms per move, " +
                     std::to_string(time.incrementMs) + " ms increment, tolerance " +
                     std::to_string(game.toleranceMs) + " ms";
        }
        std::printf("%d games, %dx%d, rule %d, %s, pondering %s, %d at once, %zu openings\n", settings_.games,
                    game.size, game.size, game.rule, limits.c_str(), game.pondering ? "on" : "off",
                    settings_.concurrency, settings_.openings.size());
        if (settings_.sprt)
            std::printf("SPRT elo0 %.1f elo1 %.1f alpha %.3f beta %.3f\n", settings_.sprt->elo0, settings_.sprt->elo1,
                        settings_.sprt->alpha, settings_.sprt->beta);
        std::fflush(stdout);
    }

    // The next game to play, or -1 when the match is over.
    int takeGame() {
        std::lock_guard lock(mutex_);
        if (stop_ || nextGame_ >= settings_.games) return -1;
        return nextGame_++;
    }

    void work() {
        std::array<std::unique_ptr<EnginePlayer>, 2> engines;
        for (int i = 0; i < 2; ++i) {
            engines[i] = std::make_unique<EnginePlayer>(splitCommandLine(settings_.engines[i]));
            if (!engines[i]->start(settings_.game.setupTime())) {
                std::lock_guard lock(mutex_);
                if (!cannotStart_)
                    std::printf("match: the %s engine does not start or answer ABOUT: %s\n", i == 0 ? "first" : "second",
                                settings_.engines[i].c_str());
                cannotStart_ = stop_ = true;
                return;
            }
            std::lock_guard lock(mutex_);
            about_[i] = engines[i]->about();
        }
        for (int game; (game = takeGame()) >= 0;) {
            const int blackEngine = game % 2;
            const Opening& opening = settings_.openings[static_cast<std::size_t>(game / 2) % settings_.openings.size()];
            const std::array<EnginePlayer*, 2> players{engines[blackEngine].get(), engines[1 - blackEngine].get()};
            const auto started = Clock::now();
            GameResult result;
            if (!restartBroken(engines, blackEngine, result)) result = playGame(players, opening, settings_.game);
            const std::int64_t wallMs = std::chrono::duration_cast<milliseconds>(Clock::now() - started).count();
            finish(game, blackEngine, opening, result, wallMs);
        }
        const milliseconds exitTime(std::max(5000, settings_.game.time.moveMs + settings_.game.toleranceMs + 2000));
        for (int i = 0; i < 2; ++i) {
            const bool clean = engines[i]->end(exitTime);
            std::lock_guard lock(mutex_);
            tally_.faults[i].uncleanExits += !clean;
        }
    }

    // Starts again the engines that a game left broken. When one does not
    // start, it loses the coming game as a crash (true is returned).
    bool restartBroken(const std::array<std::unique_ptr<EnginePlayer>, 2>& engines, int blackEngine,
                       GameResult& result) {
        for (int i = 0; i < 2; ++i) {
            if (!engines[i]->broken()) continue;
            {
                std::lock_guard lock(mutex_);
                ++tally_.faults[i].restarts;
            }
            if (engines[i]->start(settings_.game.setupTime())) continue;
            engines[i]->markBroken();
            const int colour = i == blackEngine ? Black : White;
            result.winner = colour == Black ? White : Black;
            result.end = GameEnd::Crash;
            result.detail = std::string(colour == Black ? "black" : "white") + " could not be started again";
            return true;
        }
        return false;
    }

    void finish(int game, int blackEngine, const Opening& opening, const GameResult& result, std::int64_t wallMs) {
        std::lock_guard lock(mutex_);
        const int winnerEngine = result.winner < 0 ? -1 : result.winner == Black ? blackEngine : 1 - blackEngine;
        MatchScore& score = tally_.score;
        if (winnerEngine < 0) {
            ++score.draws;
        } else {
            ++(winnerEngine == 0 ? score.wins : score.losses);
            ++tally_.colourWins[result.winner];
        }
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
        for (const int colour : {Black, White}) {
            const int engine = colour == Black ? blackEngine : 1 - blackEngine;
            tally_.thinkingMs[engine] += result.thinkingMs[colour];
            tally_.moves[engine] += result.moveCounts[colour];
        }
        tally_.closestMarginMs = std::min(tally_.closestMarginMs, result.closestMarginMs);
        tally_.gameMs += wallMs;
        ++tally_.games;
        if (settings_.sprt && tally_.decision == SprtDecision::Continue) {
            tally_.decision = sprtDecision(score, *settings_.sprt);
            if (tally_.decision != SprtDecision::Continue) stop_ = true;
        }

        if (record_.is_open()) {
            record_ << game + 1 << '\t' << game / 2 % settings_.openings.size() + 1 << '\t'
                    << (blackEngine == 0 ? "first" : "second") << '\t' << formatStones(opening) << '\t' << formatStones(result.moves)
                    << '\t' << resultText(result.winner) << '\t' << gameEndWord(result.end) << '\t' << result.detail
                    << '\n';
            record_.flush();
        }
        if (data_.is_open()) {
            writeTrainingPositions(data_, settings_.game, opening, result);
            data_.flush();
        }
        const char* outcome = winnerEngine < 0 ? "draw" : winnerEngine == 0 ? "first wins" : "second wins";
        std::printf("game %d/%d, %s black: %s (%s%s%s, %zu moves, %.1f s) | +%d -%d =%d %s%s%s\n", game + 1,
                    settings_.games, blackEngine == 0 ? "first" : "second", outcome, gameEndWord(result.end),
                    result.detail.empty() ? "" : ": ", result.detail.c_str(), result.moves.size(), wallMs / 1000.0,
                    score.wins, score.losses, score.draws, describeEstimate(score).c_str(),
                    settings_.sprt ? " " : "", settings_.sprt ? describeSprt(score, *settings_.sprt).c_str() : "");
        std::fflush(stdout);
    }

    void printSummary() const {
        const MatchScore& score = tally_.score;
        std::printf("\n");
        for (int i = 0; i < 2; ++i) std::printf("%s: %s\n", i == 0 ? "first " : "second", about_[i].c_str());
        std::printf("games %d: first engine wins %d, losses %d, draws %d (score %.1f%%); black won %d, white won %d\n",
                    score.games(), score.wins, score.losses, score.draws, 100 * scoreFraction(score),
                    tally_.colourWins[Black], tally_.colourWins[White]);
        const EloEstimate elo = estimateElo(score);
        std::printf("Elo difference %s, 95%% interval [%s, %s] (per-game variance), LOS %.1f%%\n",
                    formatElo(elo.elo).c_str(), formatElo(elo.low).c_str(), formatElo(elo.high).c_str(),
                    100 * likelihoodOfSuperiority(score));
        for (int i = 0; i < 2; ++i) {
            const EngineFaults& f = tally_.faults[i];
            std::printf("%s: time losses %d, illegal moves %d, crashes %d, silent %d, garbage %d, restarts %d, "
                        "unclean exits %d; %.1f ms per move over %d moves\n",
                        i == 0 ? "first " : "second", f.time, f.illegal, f.crash, f.silence, f.garbage, f.restarts,
                        f.uncleanExits, tally_.moves[i] == 0 ? 0.0 : double(tally_.thinkingMs[i]) / tally_.moves[i],
                        tally_.moves[i]);
        }
        if (tally_.games > 0) {
            std::printf("%.1f s per game", tally_.gameMs / 1000.0 / tally_.games);
            if (settings_.game.time.clocked() && tally_.closestMarginMs != INT64_MAX)
                std::printf(", closest move to its limit: %lld ms left (tolerance %d ms)",
                            static_cast<long long>(tally_.closestMarginMs), settings_.game.toleranceMs);
            std::printf("\n");
        }
        if (settings_.sprt) {
            const char* decision = tally_.decision == SprtDecision::AcceptH1   ? "H1 accepted (elo1)"
                                   : tally_.decision == SprtDecision::AcceptH0 ? "H0 accepted (elo0)"
                                                                               : "no decision";
            std::printf("SPRT: %s, %s\n", decision, describeSprt(score, *settings_.sprt).c_str());
        }
        std::fflush(stdout);
    }

    const MatchSettings& settings_;
    std::mutex mutex_;
    Tally tally_;
    std::array<std::string, 2> about_;
    int nextGame_ = 0;
    bool stop_ = false;
    bool cannotStart_ = false;
    std::ofstream record_;
    std::ofstream data_;
};

}  // namespace

int runMatch(const MatchSettings& settings) { return MatchRunner(settings).run(); }

}  // namespace morrow::match
