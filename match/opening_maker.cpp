/*
 * Gathers openings, drawn at random or read from a file, has engine processes score them, and
 * writes those that pass to the output file. Each worker thread takes one candidate at a time,
 * puts it through the judging stages in order and drops it at the first stage whose verdict is not
 * InWindow. The engine searches run outside the lock, while candidates, counters and the output
 * stream are shared under one mutex. The candidates file is read, the output opened and its header
 * written before the workers start, and the summary waits until they have joined.
 */
#include "match/opening_maker.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/number_text.h"
#include "match/engine_player.h"
#include "match/game.h"
#include "match/opening_shapes.h"

namespace morrow::match {

namespace {

// A plain score word of the side to move as black sees it.
std::optional<int> blackScoreOf(std::string_view scoreWord, std::size_t stones) {
    const std::optional<int> score = harness::readNumber<int>(scoreWord);
    if (!score) return std::nullopt;
    // Black moves after an even number of stones, so the score already stands from black's side;
    // after 3 stones a "35" is white's and becomes -35.
    return stones % 2 == 0 ? *score : -*score;
}

}  // namespace

ScoreVerdict judgeScore(std::string_view scoreWord, std::size_t stones, const BlackScoreWindow& window) {
    // The length is tested first, so that an empty or very short word is not indexed past its end.
    if (scoreWord.size() > 2 && scoreWord[1] == 'M' && (scoreWord[0] == '+' || scoreWord[0] == '-')) {
        const bool moverWins = scoreWord[0] == '+';
        const bool blackToMove = stones % 2 == 0;
        // Black wins when the mover wins and is black, or loses and is white: "-M7" after 3 stones
        // gives false and false, which are equal, so it is proven for black.
        return moverWins == blackToMove ? ScoreVerdict::ProvenForBlack : ScoreVerdict::ProvenForWhite;
    }
    const std::optional<int> forBlack = blackScoreOf(scoreWord, stones);
    if (!forBlack) return ScoreVerdict::NoScore;
    // Both ends belong to the window: with -120 to -40, a score of -120 or -40 is inside, -121
    // below and -39 above.
    if (*forBlack < window.lowest) return ScoreVerdict::BelowWindow;
    if (*forBlack > window.highest) return ScoreVerdict::AboveWindow;
    return ScoreVerdict::InWindow;
}

namespace {

// Draws without a new shape before the maker gives up: the settings leave
// too few openings.
constexpr int kMostFruitlessDraws = 1000000;

// A score word as black sees it, for the progress lines: the side to move
// after an odd number of stones is white.
std::string blackView(std::string_view word, std::size_t stones) {
    if (word.empty()) return "none";
    if (stones % 2 == 0) return std::string(word);
    // The sign turned over: "43" and "-43", "+M7" and "-M7".
    const bool hasSign = word[0] == '-' || word[0] == '+';
    const std::string_view magnitude = hasSign ? word.substr(1) : word;
    // A minus turned over vanishes before a plain number but becomes a plus before an M, since
    // proven scores carry their sign either way.
    std::string flipped(word[0] != '-' ? "-" : magnitude.starts_with('M') ? "+" : "");
    flipped.append(magnitude);
    return flipped;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One judging search and what it found over the run.
struct Stage {
    std::string name;                     // for the summary: "screen (depth 14)"
    std::vector<std::string> limitLines;  // sent after START, before the board
    int timeMs = 0;                       // the search's time, 0 when it is bounded by depth
    BlackScoreWindow window;

    // The figures from here on are changed by record() under the maker's lock and read by
    // printSummary() once the workers are done.
    int searched = 0;
    double engineSeconds = 0;
    // Has one slot for each ScoreVerdict value, so a verdict added to the enum needs a larger
    // array here.
    std::array<int, 6> verdicts{};  // by ScoreVerdict
    std::array<int, 6> spread{};    // plain scores for black in the bands of printSpread
};

// Holds the state of one run. The constructor lays down the stages, run() drives the workers, and
// each worker loops over nextCandidate(), search(), record() and keep().
class OpeningMaker {
public:
    // The screen is put in before the confirmation and work() follows that order, so with both set
    // the timed search is spent only on openings that passed the screen.
    explicit OpeningMaker(const OpeningMakerSettings& settings) : settings_(settings), random_(settings.seed) {
        if (settings.depth > 0)
            stages_.push_back({"screen (depth " + std::to_string(settings.depth) + ")",
                               {"INFO rule " + std::to_string(settings.rule),
                                "INFO max_depth " + std::to_string(settings.depth)},
                               0,
                               settings.screenWindow});
        if (settings.confirmMs > 0)
            stages_.push_back({"confirmation (" + std::to_string(settings.confirmMs) + " ms, one thread)",
                               {"INFO max_memory " + std::to_string(GameSettings{}.maxMemoryBytes),
                                "INFO rule " + std::to_string(settings.rule), "INFO thread_num 1",
                                "INFO timeout_match 0", "INFO timeout_turn " + std::to_string(settings.confirmMs)},
                               settings.confirmMs,
                               settings.confirmWindow});
    }

    int run() {
        // Reading comes before the output is opened, because opening empties that file: unreadable
        // candidates leave an earlier output as it was.
        if (!settings_.candidatesPath.empty() && !readCandidates()) return 2;
        out_.open(settings_.outputPath);
        if (!out_) {
            std::printf("openings: cannot write %s\n", settings_.outputPath.c_str());
            return 2;
        }
        out_ << header();
        const auto start = Clock::now();
        std::vector<std::thread> workers;
        for (int i = 0; i < settings_.concurrency; ++i) workers.emplace_back([this] { work(); });
        for (std::thread& worker : workers) worker.join();
        printSummary(secondsSince(start));
        // Tested before the count, so an engine that could not be started gives 2 even if other
        // workers kept openings.
        if (cannotStart_) return 2;
        return static_cast<int>(kept_) == settings_.count ? 0 : 1;
    }

private:
    bool readCandidates() {
        std::ifstream file(settings_.candidatesPath);
        const bool opened = file.is_open();
        const OpeningsRead read = opened ? readOpenings(file, settings_.size) : OpeningsRead{};
        if (!opened || !read.error.empty()) {
            std::printf("openings: cannot read %s%s%s\n", settings_.candidatesPath.c_str(),
                        read.error.empty() ? "" : ": ", read.error.c_str());
            return false;
        }
        candidates_ = read.openings;
        return true;
    }

    // The phrases carry their own line breaks, each followed by "# ", so that every line stays a
    // comment whichever stages are set; a changed phrase must keep to that.
    std::string header() const {
        std::ostringstream text;
        const OpeningMakerSettings& s = settings_;
        text << "# " << s.size << " x " << s.size
             << " openings, one a line: x,y stones in the order played, black first.\n";
        if (s.candidatesPath.empty()) {
            text << "# Made by morrow-match --make-openings: " << s.fewestStones << " to " << s.mostStones
                 << " stones within " << s.radius << " squares of the centre, each within two of another,\n"
                 << "# no three of a player within five squares of a line, no two alike in shape (rotation, reflection,\n"
                 << "# shift), each ";
        } else {
            text << "# Made by morrow-match --make-openings from the openings of " << s.candidatesPath << ", each\n# ";
        }
        if (s.depth > 0) {
            text << "searched to depth " << s.depth << " under rule " << s.rule << " (hash table cleared first)\n# and ";
            text << (s.confirmMs > 0 ? "passed on" : "kept") << " when the score for black lies from "
                 << s.screenWindow.lowest << " to " << s.screenWindow.highest;
            if (s.confirmMs > 0) text << ", then\n# ";
        }
        if (s.confirmMs > 0) {
            text << "searched " << s.confirmMs << " ms on one thread under rule " << s.rule
                 << " (hash table cleared first) and kept\n# when that search proves no result and scores black from "
                 << s.confirmWindow.lowest << " to " << s.confirmWindow.highest;
        }
        // The seed is given only for random openings, as candidates from a file use no random
        // draw.
        if (s.candidatesPath.empty()) text << " (seed " << s.seed << ")";
        text << ".\n";
        if (!s.commandLine.empty()) text << "# " << s.commandLine << '\n';
        return text.str();
    }

    // A new candidate, or nothing when enough are kept, the file is done or
    // no new shape comes.
    std::optional<Opening> nextCandidate() {
        // The lock is held through the whole drawing loop, because the generator, the set of
        // shapes and the counters are shared by the workers.
        std::lock_guard lock(mutex_);
        if (stop_ || static_cast<int>(kept_) >= settings_.count) return std::nullopt;
        if (!settings_.candidatesPath.empty()) {
            if (nextFileCandidate_ == candidates_.size()) return std::nullopt;
            // Openings from a file are handed out in file order, without the threat and shape
            // tests that random ones go through.
            return candidates_[nextFileCandidate_++];
        }
        for (int draws = 0; draws < kMostFruitlessDraws; ++draws) {
            Opening opening = randomOpening(random_, settings_.size, settings_.fewestStones, settings_.mostStones,
                                                settings_.radius);
            // The threat test comes first, so a rejected opening counts once and leaves no shape
            // behind. A shape is noted when drawn, not when kept, so one that the engine turned
            // down is not judged again.
            if (hasThreat(opening)) {
                ++threats_;
            } else if (!shapes_.insert(shapeKey(opening)).second) {
                ++repeats_;
            } else {
                return opening;
            }
        }
        // Workers waiting for the lock see this and leave, instead of each going through the same
        // number of draws and printing the message again.
        stop_ = true;
        std::printf("openings: no new shape in %d draws; stopping\n", kMostFruitlessDraws);
        return std::nullopt;
    }

    // The score word of the side to move after the opening, from a search
    // bounded as the stage says; nothing when the engine fails. The hash
    // table is cleared first, so that what was searched before does not
    // colour the judgement (the judging engine must take YXHASHCLEAR).
    std::optional<std::string> search(EnginePlayer& player, const Stage& stage, const Opening& opening) {
        // One deadline covers the start of the game and the search: a 5000 ms confirmation with
        // 60000 ms of silence allowed gets 65 s in all, a depth-bounded screen 60 s.
        const auto deadline = Clock::now() + milliseconds(stage.timeMs + settings_.silenceMs);
        Reply reply;
        player.send("YXHASHCLEAR");
        if (startGame(player, settings_.size, deadline, reply)) {
            for (const std::string& line : stage.limitLines) player.send(line);
            sendBoard(player, opening);
            reply = player.readReply(deadline);
        }
        // One test covers a game that did not start, a missing answer and an answer that is no
        // move. Marking the player broken makes work() start it anew before its next search.
        if (reply.kind != Reply::Kind::Line || !harness::isMoveLine(reply.line)) {
            player.markBroken();
            return std::nullopt;
        }
        return std::string(scoreWordOf(player.lastSearchInformation()));
    }

    void work() {
        std::vector<std::unique_ptr<EnginePlayer>> players;
        // Each worker has a process of its own for each stage, players[i] serving stages_[i], so 4
        // workers with two stages run 8 processes. No other thread touches them, hence no lock
        // around a search.
        for (std::size_t i = 0; i < stages_.size(); ++i) {
            players.push_back(std::make_unique<EnginePlayer>(splitCommandLine(settings_.engine)));
            if (const std::string problem = players.back()->start(milliseconds(settings_.silenceMs));
                !problem.empty()) {
                std::lock_guard lock(mutex_);
                // Several workers may fail in the same way; the first one prints the reason.
                if (!cannotStart_)
                    std::printf("openings: the engine (%s) %s\n", settings_.engine.c_str(), problem.c_str());
                cannotStart_ = stop_ = true;
                return;
            }
        }
        while (std::optional<Opening> opening = nextCandidate()) {
            std::vector<std::string> words;
            bool kept = true;
            for (std::size_t i = 0; i < stages_.size() && kept; ++i) {
                EnginePlayer& player = *players[i];
                if (player.broken() && !player.start(milliseconds(settings_.silenceMs)).empty()) return;
                // Taken after any restart, so the engine time counts the search alone.
                const auto start = Clock::now();
                const std::optional<std::string> word = search(player, stages_[i], *opening);
                kept = record(stages_[i], *opening, word, secondsSince(start)) == ScoreVerdict::InWindow;
                // A failed search still adds an empty word, since keep() tells from the number of
                // words whether all the stages were run.
                words.push_back(word ? *word : std::string());
            }
            keep(*opening, kept, words);
        }
        for (const std::unique_ptr<EnginePlayer>& player : players) player->end(milliseconds(5000));
    }

    ScoreVerdict record(Stage& stage, const Opening& opening, const std::optional<std::string>& word, double seconds) {
        // A failed search is judged as an empty word. The verdict needs no shared data, so it is
        // found before the lock is taken.
        const ScoreVerdict verdict = judgeScore(word ? *word : std::string(), opening.size(), stage.window);
        std::lock_guard lock(mutex_);
        ++stage.searched;
        stage.engineSeconds += seconds;
        ++stage.verdicts[static_cast<std::size_t>(verdict)];
        if (const std::optional<int> forBlack = word ? blackScoreOf(*word, opening.size()) : std::nullopt) {
            const int b = *forBlack;
            // The bands must agree with the labels in printSummary(): -100 falls in band 1, -50 in
            // band 2, both -20 and 20 in band 3, and 21 in band 4.
            ++stage.spread[b < -100 ? 0 : b < -50 ? 1 : b < -20 ? 2 : b <= 20 ? 3 : b <= 100 ? 4 : 5];
        }
        return verdict;
    }

    // Writes a kept opening; with a confirmation, every confirmed candidate
    // gets a progress line with its scores, seen from black.
    void keep(const Opening& opening, bool kept, const std::vector<std::string>& words) {
        std::lock_guard lock(mutex_);
        const bool confirming = settings_.confirmMs > 0;
        // The count is tested again because other workers may have filled it during the search:
        // with 299 of 300 kept and two openings passing together, the second is dropped.
        if (kept && static_cast<int>(kept_) < settings_.count) {
            out_ << formatStones(opening) << '\n';
            // Flushed line by line, so that an interrupted run leaves the openings kept so far in
            // the file.
            out_.flush();
            ++kept_;
        } else {
            kept = false;
        }
        // An opening dropped by an earlier stage has fewer words than there are stages and gets no
        // line.
        if (confirming && words.size() == stages_.size()) {
            std::printf("openings: %s: for black", formatStones(opening).c_str());
            for (std::size_t i = 0; i < words.size(); ++i)
                std::printf(" %s %s", i + 1 == words.size() ? "long" : "screen", blackView(words[i], opening.size()).c_str());
            std::printf(", %s (%zu kept)\n", kept ? "kept" : "dropped", kept_);
        }
        // An opening past the count had its flag cleared above, so the closing progress line is
        // not repeated for it.
        if (kept && (kept_ % 25 == 0 || static_cast<int>(kept_) == settings_.count)) {
            std::printf("openings: kept %zu of %d, %d judged\n", kept_, settings_.count, stages_.front().searched);
        }
        std::fflush(stdout);
    }

    // Reads the counters without the lock, which holds only because run() joins the workers first.
    void printSummary(double seconds) const {
        std::printf("openings: %zu kept in %s in %.0f s with %d engines judging at once", kept_,
                    settings_.outputPath.c_str(), seconds, settings_.concurrency);
        if (settings_.candidatesPath.empty())
            std::printf("; %d drawn with a threat, %d repeating a shape", threats_, repeats_);
        std::printf("\n");
        for (const Stage& stage : stages_) {
            const auto count = [&stage](ScoreVerdict v) { return stage.verdicts[static_cast<std::size_t>(v)]; };
            std::printf("openings: %s: %d searched in %.0f s of engine time; no score (no answer) %d, proven for "
                        "black %d, proven for white %d, below %d to %d for black: %d, above: %d, within: %d\n",
                        stage.name.c_str(), stage.searched, stage.engineSeconds, count(ScoreVerdict::NoScore),
                        count(ScoreVerdict::ProvenForBlack), count(ScoreVerdict::ProvenForWhite), stage.window.lowest,
                        stage.window.highest, count(ScoreVerdict::BelowWindow), count(ScoreVerdict::AboveWindow),
                        count(ScoreVerdict::InWindow));
            std::printf("openings: %s, plain scores for black: below -100: %d, -100 to -51: %d, -50 to -21: %d, "
                        "-20 to 20: %d, 21 to 100: %d, above 100: %d\n",
                        stage.name.c_str(), stage.spread[0], stage.spread[1], stage.spread[2], stage.spread[3],
                        stage.spread[4], stage.spread[5]);
        }
    }

    // A reference, so the settings must outlive the maker.
    const OpeningMakerSettings& settings_;
    std::vector<Stage> stages_;
    // Guards the stages' figures and the changing members below; candidates_ is filled before the
    // workers start and only read afterwards.
    std::mutex mutex_;
    std::mt19937 random_;
    std::vector<Opening> candidates_;  // from the candidates file
    std::size_t nextFileCandidate_ = 0;
    std::set<std::string> shapes_;
    std::ofstream out_;
    std::size_t kept_ = 0;
    int threats_ = 0;
    int repeats_ = 0;
    // Looked at only in nextCandidate(), so a worker finishes the opening in hand before it stops.
    bool stop_ = false;
    bool cannotStart_ = false;
};

}  // namespace

int makeOpenings(const OpeningMakerSettings& settings) { return OpeningMaker(settings).run(); }

}  // namespace morrow::match
