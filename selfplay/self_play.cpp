/*
 * Plays the games of one shard and appends them to its games file. runSelfPlay takes the file
 * lock, checks the games already there against the run's settings, cuts off a torn tail and then
 * adds one game at a time until the file holds the number asked for. SelfPlayer makes each game
 * from a generator seeded by the run's seed and the game's index, so a resumed run goes on with
 * the games it would have played anyway. Both of its boards hold the same stones with the colours
 * swapped, and the side to move is searched on its own board.
 */
#include "selfplay/self_play.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <unordered_set>

#include "board/forbidden_points.h"
#include "harness/duration_text.h"
#include "harness/file_lock.h"
#include "harness/rule_names.h"
#include "platform/clock.h"
#include "selfplay/engine_search.h"

namespace morrow::selfplay {

namespace {

// Random openings: 2 to 5 stones at most 3 squares from the centre (less on
// boards too small for that).
constexpr int kFewestOpeningStones = 2;
// Both ends count: an even number of stones leaves black to move, an odd one white.
constexpr int kMostOpeningStones = 5;
constexpr int kOpeningRadius = 3;

// The first progress line comes after the first game that ends this long
// into the run, so that the rate shows at once; the others a minute apart.
constexpr std::int64_t kFirstReportMs = 5000;
// Counted from the moment a line is printed, not from when it was due.
constexpr std::int64_t kReportIntervalMs = 60000;

// The draw lies in [0, 1), so a chance of 0 never succeeds and a chance of 1 does every time. One
// number is drawn whatever the chance is.
bool drawChance(std::mt19937_64& random, double chance) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < chance;
}

// An index from 0 to count - 1. The count must be at least 1, as 0 - 1 would wrap round to the
// largest size_t. The standard leaves the algorithm of its distributions to each library, so the
// same seed may give other games with another one.
std::size_t drawBelow(std::mt19937_64& random, std::size_t count) {
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

// The bits of a stone of `colour` (0 black, 1 white) on the board of `view`: the viewer's own
// stones are X, the opponent's O. White's stone is O on board 0 and X on board 1.
Move colourBitsFor(int colour, int view) { return colour == view ? kColorBitsX : kColorBitsO; }

// Looks at the size of the score only, so a proven loss gets the flag as well as a proven win;
// play() tells them apart by the sign.
std::uint8_t scoreFlags(Value score) { return std::abs(score) >= kValueProven ? kProvenScore : 0; }

}  // namespace

SelfPlayer::SelfPlayer(SearchEngine& searchEngine, const GameSettings& settings)
    : engine_(searchEngine), settings_(settings) {
    // The boards live as long as the player; setUpBoards resets them for every game.
    for (auto& board : boards_) board = std::make_unique<Position>();
}

// Draws from the game's own generator before any move does, so one more or one fewer draw here
// changes the random moves of the whole game. With a list of openings the share is drawn even when
// it is 0; with an empty list nothing is drawn for it.
harness::Opening SelfPlayer::chooseOpening(std::mt19937_64& random) const {
    if (!settings_.openings.empty() && drawChance(random, settings_.openingsShare))
        return settings_.openings[drawBelow(random, settings_.openings.size())];
    // The second term is the distance from the centre square, size / 2, to the far edge: size 5
    // gives 5 - 1 - 2 = 2, size 15 gives 7, which the limit cuts to 3.
    const int radius = std::min(kOpeningRadius, settings_.size - 1 - settings_.size / 2);
    for (;;) {
        harness::Opening opening =
            match::randomOpening(random, settings_.size, kFewestOpeningStones, kMostOpeningStones, radius);
        // Random openings are drawn again until one has no threat. Openings from the list are
        // returned above without this test.
        if (!match::hasThreat(opening)) return opening;
    }
}

// Opening stones alternate in colour from black on, so the order of the points decides whose stone
// each one is.
void SelfPlayer::setUpBoards(const harness::Opening& opening) {
    for (int view = 0; view < 2; ++view) {
        Position& board = *boards_[view];
        board.rule = settings_.rule;
        resetPosition(board, settings_.size);
        // Black is X on board 0 and O on board 1.
        setBlackColor(board, colourBitsFor(0, view));
    }
    for (std::size_t i = 0; i < opening.size(); ++i)
        playOnBoth(makeSquare(opening[i].x, opening[i].y), static_cast<int>(i % 2));
}

// Every stone has to go through here: a move made on one board alone would leave the two sides
// searching different positions.
void SelfPlayer::playOnBoth(Square square, int colour) {
    for (int view = 0; view < 2; ++view) makeMove(*boards_[view], static_cast<Move>(square) | colourBitsFor(colour, view));
}

// Each ply searches the mover's board, records the move and then places it on both boards. The
// game ends on a proven score, a forbidden move of black, a five, a full board or a search without
// a move. Each pass that goes on has added a stone, so the loop ends.
GameRecord SelfPlayer::play(std::uint32_t index) {
    // A fresh generator per game keeps it independent of how many games were played before it in
    // this run.
    std::mt19937_64 random(gameSeed(settings_.seed, index));
    const harness::Opening opening = chooseOpening(random);
    // Nothing an earlier game left in the table may change this one.
    engine_.clearTable();
    setUpBoards(opening);

    GameRecord record;
    record.seed = settings_.seed;
    record.index = index;
    record.width = record.height = static_cast<std::uint8_t>(settings_.size);
    record.rule = static_cast<std::uint8_t>(settings_.rule);
    record.nodes = static_cast<std::uint32_t>(settings_.nodes);
    for (const harness::Point& p : opening) record.opening.push_back(static_cast<std::uint16_t>(makeSquare(p.x, p.y)));

    const std::uint64_t cells = static_cast<std::uint64_t>(settings_.size) * static_cast<std::uint64_t>(settings_.size);
    for (int ply = 0;; ++ply) {
        // Ply 0 is the first move after the opening: with 3 opening stones, (3 + 0) % 2 = 1 and
        // white moves first.
        const int mover = static_cast<int>((opening.size() + static_cast<std::size_t>(ply)) % 2);
        const std::uint8_t moverWins = mover == 0 ? kBlackWins : kWhiteWins;
        const std::uint8_t otherWins = mover == 0 ? kWhiteWins : kBlackWins;
        Position& board = *boards_[mover];
        const SearchOutcome outcome = searchPosition(engine_, board, settings_.nodes, settings_.randomAmong);
        if (outcome.best == kNoMove) {
            // Renju's black with every empty square forbidden: nobody can win.
            record.winner = kDraw;
            return record;
        }
        MoveEntry entry;
        entry.best = static_cast<std::uint16_t>(moveSquare(outcome.best));
        entry.score = static_cast<std::int16_t>(outcome.score);
        // The entry keeps the depth in 8 bits, so deeper searches are recorded as 255.
        entry.depth = static_cast<std::uint8_t>(std::min(outcome.depth, 255));
        entry.flags = scoreFlags(outcome.score);
        entry.played = entry.best;
        // A proven result ends the game: the mover's search has seen it through.
        if (entry.flags & kProvenScore) {
            // The best move is recorded but not put on the boards. This comes before the random
            // draw, so a proven position is never played at random.
            record.moves.push_back(entry);
            record.winner = outcome.score > 0 ? moverWins : otherWins;
            return record;
        }
        // The ply test comes first, so later plies draw no numbers.
        if (ply < settings_.randomPlies && drawChance(random, settings_.randomChance)) {
            const std::vector<Move>& leading = outcome.leading;
            entry.played = static_cast<std::uint16_t>(moveSquare(leading[drawBelow(random, leading.size())]));
            // The draw may hit the best move itself, which then counts as an ordinary move.
            if (entry.played != entry.best) entry.flags |= kRandomMove;
        }
        record.moves.push_back(entry);
        // Tested while the square is still empty, on the board where black is X. The losing move
        // stays in the record, though no stone is placed for it.
        if (mover == 0 && isForbiddenPoint(*boards_[0], entry.played, Color::X)) {
            record.winner = kWhiteWins;
            return record;
        }
        playOnBoth(entry.played, mover);
        // `board` is the mover's view, so X is the side that has just moved. The test comes before
        // the one for a full board, so a five on the last square wins and is not a draw.
        if (currentState(board).classCount[sideIndex(Color::X)][ClassHasFive] != 0) {
            record.winner = moverWins;
            return record;
        }
        if (board.stoneCount == cells) {
            record.winner = kDraw;
            return record;
        }
    }
}

namespace {

// The --rule word of a rule.
std::string ruleWord(Rule rule) {
    // Indexed by the value of Rule, so the order must follow the enumerators; the assertion below
    // checks only the count.
    constexpr int kInfoRule[] = {1, 0, 4, 8};  // the INFO RULE value of ExactFive, Freestyle, Renju, Caro
    static_assert(std::size(kInfoRule) == kRuleCount, "every rule has its INFO RULE value");
    return harness::ruleName(kInfoRule[static_cast<int>(rule)]);
}

// Why the file's games are not the ones this run would play, naming the
// first setting that differs; empty when they are.
std::string mismatchOf(const std::vector<GameRecord>& records, const RunSettings& settings) {
    // Record j must be the shard's j-th game: in shard 1 of 4 the third record (j = 2) has index 1
    // + 2 * 4 = 9. The first difference found is the one reported.
    const GameSettings& game = settings.game;
    for (std::size_t j = 0; j < records.size(); ++j) {
        const GameRecord& r = records[j];
        const std::uint64_t index = settings.shard + j * settings.shardCount;
        if (r.index != index)
            return "game " + std::to_string(j + 1) + " has index " + std::to_string(r.index) + ", shard " +
                   std::to_string(settings.shard) + "/" + std::to_string(settings.shardCount) + " plays " +
                   std::to_string(index) + " there";
        const auto other = [&](const std::string& option, const std::string& file, const std::string& run) {
            return "game " + std::to_string(j + 1) + " was played with " + option + " " + file +
                   "; this run asks for " + option + " " + run;
        };
        if (r.seed != game.seed) return other("--seed", std::to_string(r.seed), std::to_string(game.seed));
        if (r.width != game.size || r.height != game.size)
            return other("--size", r.width == r.height ? std::to_string(r.width)
                                                       : std::to_string(r.width) + " x " + std::to_string(r.height),
                         std::to_string(game.size));
        if (r.rule != static_cast<std::uint8_t>(game.rule))
            return other("--rule", ruleWord(static_cast<Rule>(r.rule)), ruleWord(game.rule));
        if (r.nodes != game.nodes) return other("--nodes", std::to_string(r.nodes), std::to_string(game.nodes));
    }
    return {};
}

}  // namespace

int runSelfPlay(const RunSettings& settings, std::ostream& report) {
    const std::string& path = settings.outputPath;
    // One writer at a time: a second run of the shard is refused, not mixed in.
    const harness::FileLock lock(path);
    if (!lock.held()) {
        report << "selfplay: " << path << ": "
               << (lock.opened() ? "another process writes this file (stop it first)" : "cannot write it") << std::endl;
        return 2;
    }
    // Filled from the games already in the file as well, so that a position they contain is not
    // marked as a first occurrence again in a new game.
    std::unordered_set<std::uint64_t> seen;
    std::uint64_t done = 0;
    std::uint64_t wholeBytes = 0;
    if (std::filesystem::file_size(path) != 0) {  // the lock made a missing file, empty
        GamesFileRead read = readGamesFile(path);
        if (read.error.empty()) read.error = mismatchOf(read.records, settings);
        if (!read.error.empty()) {
            report << "selfplay: " << path << ": " << read.error << std::endl;
            return 2;
        }
        for (GameRecord& record : read.records) markFirstOccurrences(record, seen);
        done = read.records.size();
        wholeBytes = read.wholeBytes;
        if (read.tornTail) {
            report << "selfplay: " << path << ": a torn last record is dropped" << std::endl;
            std::error_code error;
            // Has to happen before the file is opened for appending, or the next game would land
            // behind the torn bytes.
            std::filesystem::resize_file(path, wholeBytes, error);
            if (error) {
                report << "selfplay: " << path << ": cannot cut off the torn record: " << error.message() << std::endl;
                return 2;
            }
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) {
        report << "selfplay: cannot write " << path << std::endl;
        return 2;
    }
    // Only a file without any whole content gets the header; a resumed one has it already.
    if (wholeBytes == 0) out << gamesFileHeader() << std::flush;

    SearchEngine engine(1);
    engine.useEvaluation({.weights = settings.network, .value = true, .policy = true});
    SelfPlayer player(engine, settings.game);
    const std::int64_t start = steadyClockMs();
    std::int64_t nextReport = start + kFirstReportMs;
    std::uint64_t positions = 0;
    // Rates and time left count this run's games only; those found in the file took none of its
    // time.
    const std::uint64_t resumedAt = done;
    auto printProgress = [&] {
        // At least 1 ms, as the rates divide by it.
        const std::int64_t elapsed = std::max<std::int64_t>(steadyClockMs() - start, 1);
        const std::uint64_t played = done - resumedAt;
        char rates[64];
        std::snprintf(rates, sizeof rates, "%.0f positions/s, %.2f games/s", 1000.0 * positions / elapsed,
                      1000.0 * played / elapsed);
        report << "selfplay: " << path << ": " << done << " of " << settings.games << " games (" << played
               << " this run), " << positions << " positions in " << elapsed / 1000 << " s, " << rates;
        // Without a game of this run there is no pace to go by. With 30 games in 60 s and 90 to
        // go, the line says 60 * 90 / 30 = 180 s.
        if (played != 0 && done < settings.games)
            report << ", about "
                   << harness::durationText(static_cast<std::int64_t>(elapsed / 1000.0 * (settings.games - done) / played))
                   << " left";
        report << std::endl;
    };
    // `done` is both the number of games in the file and the place of the next one in the shard. A
    // file that already holds enough games skips the loop and gets the closing progress line only.
    for (; done < settings.games; ++done) {
        GameRecord record =
            player.play(static_cast<std::uint32_t>(settings.shard + done * settings.shardCount));
        markFirstOccurrences(record, seen);
        // Flushed after each game, so that the check below sees a failed write at once and a
        // stopped run loses no more than the game in hand.
        out << encodeRecord(record) << std::flush;
        if (!out) {
            report << "selfplay: writing " << path << " failed" << std::endl;
            return 2;
        }
        positions += record.moves.size();
        if (steadyClockMs() >= nextReport) {
            nextReport = steadyClockMs() + kReportIntervalMs;
            printProgress();
        }
    }
    printProgress();
    return 0;
}

}  // namespace morrow::selfplay
