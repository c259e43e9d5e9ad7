#include "match/opening_maker.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "harness/interactive_engine.h"
#include "match/engine_player.h"
#include "match/opening_shapes.h"

namespace morrow::match {

namespace {

// Draws without a new shape before the maker gives up: the settings leave
// too few openings.
constexpr int kMostFruitlessDraws = 1000000;

class OpeningMaker {
public:
    explicit OpeningMaker(const OpeningMakerSettings& settings) : settings_(settings), random_(settings.seed) {}

    int run() {
        out_.open(settings_.outputPath);
        if (!out_) {
            std::printf("openings: cannot write %s\n", settings_.outputPath.c_str());
            return 2;
        }
        out_ << "# " << settings_.size << " x " << settings_.size
             << " openings, one a line: x,y stones in the order played, black first.\n"
             << "# Made by morrow-match --make-openings: " << settings_.fewestStones << " to " << settings_.mostStones
             << " stones within " << settings_.radius << " squares of the centre, each within two of another,\n"
             << "# no three of a player within five squares of a line, no two alike in shape (rotation, reflection,\n"
             << "# shift), each searched to depth " << settings_.depth << " under rule " << settings_.rule
             << " (hash table cleared first)\n# and kept when the score for black lies from " << settings_.lowestBlackScore
             << " to " << settings_.highestBlackScore << " (seed " << settings_.seed << ").\n";
        std::vector<std::thread> workers;
        for (int i = 0; i < settings_.concurrency; ++i) workers.emplace_back([this] { work(); });
        for (std::thread& worker : workers) worker.join();
        printSummary();
        if (cannotStart_) return 2;
        return static_cast<int>(kept_) == settings_.count ? 0 : 1;
    }

private:
    // A new candidate, or nothing when enough are kept or no new shape comes.
    std::optional<Opening> nextCandidate() {
        std::lock_guard lock(mutex_);
        for (int draws = 0; draws < kMostFruitlessDraws; ++draws) {
            if (stop_ || static_cast<int>(kept_) >= settings_.count) return std::nullopt;
            Opening opening = randomOpening(random_, settings_.size, settings_.fewestStones, settings_.mostStones,
                                                settings_.radius);
            if (hasThreat(opening)) {
                ++threats_;
            } else if (!shapes_.insert(shapeKey(opening)).second) {
                ++repeats_;
            } else {
                return opening;
            }
        }
        stop_ = true;
        std::printf("openings: no new shape in %d draws; stopping\n", kMostFruitlessDraws);
        return std::nullopt;
    }

    // The score of the side to move after the opening, from a search to the
    // set depth; nothing when the engine fails or sees a forced result. The
    // hash table is cleared first, so that what was searched before does not
    // colour the judgement (the judging engine must take YXHASHCLEAR).
    std::optional<int> judge(EnginePlayer& player, const Opening& opening) {
        const auto deadline = Clock::now() + milliseconds(settings_.silenceMs);
        Reply reply;
        player.send("YXHASHCLEAR");
        if (startGame(player, settings_.size, deadline, reply)) {
            player.send("INFO rule " + std::to_string(settings_.rule));
            player.send("INFO max_depth " + std::to_string(settings_.depth));
            sendBoard(player, opening);
            reply = player.readReply(deadline);
        }
        if (reply.kind != Reply::Kind::Line || !harness::isMoveLine(reply.line)) {
            player.markBroken();
            return std::nullopt;
        }
        return evaluationOf(player.lastSearchInformation());
    }

    void work() {
        EnginePlayer player(splitCommandLine(settings_.engine));
        if (const std::string problem = player.start(milliseconds(settings_.silenceMs)); !problem.empty()) {
            std::lock_guard lock(mutex_);
            if (!cannotStart_) std::printf("openings: the engine (%s) %s\n", settings_.engine.c_str(), problem.c_str());
            cannotStart_ = stop_ = true;
            return;
        }
        while (std::optional<Opening> opening = nextCandidate()) {
            if (player.broken() && !player.start(milliseconds(settings_.silenceMs)).empty()) return;
            const std::optional<int> score = judge(player, *opening);
            keep(*opening, score);
        }
        player.end(milliseconds(5000));
    }

    void keep(const Opening& opening, std::optional<int> score) {
        std::lock_guard lock(mutex_);
        ++judged_;
        if (!score) {
            ++unscored_;
            return;
        }
        const int forBlack = opening.size() % 2 == 0 ? *score : -*score;
        ++spread_[forBlack < -100 ? 0 : forBlack < -50 ? 1 : forBlack < -20 ? 2 : forBlack <= 20 ? 3 : forBlack <= 100 ? 4 : 5];
        if (forBlack < settings_.lowestBlackScore || forBlack > settings_.highestBlackScore ||
            static_cast<int>(kept_) >= settings_.count)
            return;
        out_ << formatStones(opening) << '\n';
        out_.flush();
        ++kept_;
        if (kept_ % 25 == 0 || static_cast<int>(kept_) == settings_.count) {
            std::printf("openings: kept %zu of %d, %d judged\n", kept_, settings_.count, judged_);
            std::fflush(stdout);
        }
    }

    void printSummary() const {
        std::printf("openings: %zu kept in %s; %d judged (%d without a plain score: forced result or no answer), "
                    "%d drawn with a threat, %d repeating a shape\n",
                    kept_, settings_.outputPath.c_str(), judged_, unscored_, threats_, repeats_);
        std::printf("openings: score for black of the judged: below -100: %d, -100 to -51: %d, -50 to -21: %d, "
                    "-20 to 20: %d, 21 to 100: %d, above 100: %d\n",
                    spread_[0], spread_[1], spread_[2], spread_[3], spread_[4], spread_[5]);
    }

    const OpeningMakerSettings& settings_;
    std::mutex mutex_;
    std::mt19937 random_;
    std::set<std::string> shapes_;
    std::ofstream out_;
    std::size_t kept_ = 0;
    int judged_ = 0;
    int unscored_ = 0;
    int threats_ = 0;
    int repeats_ = 0;
    std::array<int, 6> spread_{};
    bool stop_ = false;
    bool cannotStart_ = false;
};

}  // namespace

int makeOpenings(const OpeningMakerSettings& settings) { return OpeningMaker(settings).run(); }

}  // namespace morrow::match
