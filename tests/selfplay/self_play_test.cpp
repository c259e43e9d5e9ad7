// Self-play runs: a game is a pure function of the seed, its index and the
// settings (the same bytes run after run, resumed or not, in one shard or
// several), every game is legal and ends as its record says, random moves
// come only where asked, and a file of other games is left alone.
#include "selfplay/self_play.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unordered_set>

#include "harness/file_lock.h"
#include "harness/referee_board.h"
#include "harness/temp_directory.h"

namespace morrow::selfplay {
namespace {

using harness::RefereeBoard;
using harness::RefereeRule;

// A few short games: a small board and few nodes a move.
RunSettings smallRun(const std::string& path, std::uint32_t games, Rule rule = Rule::ExactFive) {
    RunSettings run;
    run.outputPath = path;
    run.games = games;
    run.game.seed = 11;
    run.game.size = 9;
    run.game.rule = rule;
    run.game.nodes = 3000;
    return run;
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int run(const RunSettings& settings) {
    std::ostringstream report;
    return runSelfPlay(settings, report);
}

std::vector<GameRecord> gamesIn(const std::string& path) {
    GamesFileRead read = readGamesFile(path);
    EXPECT_EQ(read.error, "");
    EXPECT_FALSE(read.tornTail);
    return read.records;
}

RefereeRule refereeRuleOf(Rule rule) {
    switch (rule) {
        case Rule::Renju: return RefereeRule::Renju;
        case Rule::Freestyle: return RefereeRule::Freestyle;
        case Rule::Caro: return RefereeRule::Caro;
        default: return RefereeRule::ExactFive;
    }
}

// Replays the record on a referee's board: every stone on a free square,
// black never on a forbidden point, no five before the end, and the end as
// the winner says: a proven score (the last entry only), a five, or a full
// board.
void expectPlayedToItsEnd(const GameRecord& record, const GameSettings& settings) {
    SCOPED_TRACE("game " + std::to_string(record.index));
    RefereeBoard board(record.width, record.height, refereeRuleOf(settings.rule));
    int stones = 0;
    auto place = [&](std::uint16_t square) {
        const int x = squareX(square), y = squareY(square), player = stones % 2 + 1;
        EXPECT_TRUE(board.isFree(x, y));
        EXPECT_FALSE(board.isForbidden(x, y, player));
        board.place(x, y, player);
        ++stones;
        return board.makesFive(x, y);
    };
    for (const std::uint16_t square : record.opening) EXPECT_FALSE(place(square));
    ASSERT_FALSE(record.moves.empty());
    for (std::size_t i = 0; i < record.moves.size(); ++i) {
        const MoveEntry& entry = record.moves[i];
        const bool last = i + 1 == record.moves.size();
        const bool proven = std::abs(entry.score) >= kValueProven;
        EXPECT_EQ((entry.flags & kProvenScore) != 0, proven);
        EXPECT_TRUE(!proven || last) << "a proven score ends the game, move " << i;
        EXPECT_TRUE((entry.flags & kRandomMove) == 0 || static_cast<int>(i) < settings.randomPlies);
        EXPECT_TRUE((entry.flags & kRandomMove) != 0 || entry.played == entry.best) << "move " << i;
        const int mover = stones % 2 + 1;
        const bool five = place(entry.played);
        if (!last) {
            EXPECT_FALSE(five) << "move " << i;
            continue;
        }
        if (proven) {
            EXPECT_EQ(record.winner, entry.score > 0 ? mover : 3 - mover);
        } else if (five) {
            EXPECT_EQ(record.winner, mover);
        } else {
            EXPECT_TRUE(board.full() && record.winner == kDraw);
        }
    }
}

TEST(SelfPlay, TheSameSettingsGiveTheSameBytesAndEveryGameIsPlayedToItsEnd) {
    harness::TempDirectory folder;
    for (const Rule rule : {Rule::ExactFive, Rule::Freestyle, Rule::Renju, Rule::Caro}) {
        SCOPED_TRACE(static_cast<int>(rule));
        const RunSettings settings = smallRun(folder.file("a.games"), 3, rule);
        RunSettings again = settings;
        again.outputPath = folder.file("b.games");
        ASSERT_EQ(run(settings), 0);
        ASSERT_EQ(run(again), 0);
        EXPECT_EQ(fileBytes(settings.outputPath), fileBytes(again.outputPath));

        const std::vector<GameRecord> games = gamesIn(settings.outputPath);
        ASSERT_EQ(games.size(), 3u);
        std::unordered_set<std::uint64_t> seen;
        for (std::uint32_t i = 0; i < games.size(); ++i) {
            EXPECT_EQ(games[i].index, i);
            EXPECT_EQ(games[i].seed, 11u);
            EXPECT_EQ(games[i].rule, static_cast<std::uint8_t>(rule));
            EXPECT_EQ(games[i].nodes, 3000u);
            expectPlayedToItsEnd(games[i], settings.game);
            GameRecord marked = games[i];
            markFirstOccurrences(marked, seen);
            EXPECT_EQ(marked, games[i]) << "first-occurrence marks of game " << i;
        }
        std::filesystem::remove(settings.outputPath);
        std::filesystem::remove(again.outputPath);
    }
    RunSettings otherSeed = smallRun(folder.file("c.games"), 3);
    RunSettings sameSeed = smallRun(folder.file("d.games"), 3);
    otherSeed.game.seed = 12;
    ASSERT_EQ(run(otherSeed), 0);
    ASSERT_EQ(run(sameSeed), 0);
    EXPECT_NE(fileBytes(otherSeed.outputPath).substr(16), fileBytes(sameSeed.outputPath).substr(16));
}

TEST(SelfPlay, AResumedRunEqualsAnUninterruptedOne) {
    harness::TempDirectory folder;
    const RunSettings whole = smallRun(folder.file("whole.games"), 4);
    ASSERT_EQ(run(whole), 0);
    const std::string expected = fileBytes(whole.outputPath);
    const std::vector<GameRecord> games = gamesIn(whole.outputPath);
    const std::size_t afterTwo = 16 + encodeRecord(games[0]).size() + encodeRecord(games[1]).size();

    // Stopped after two games; after two games and part of the third; in
    // the middle of the header.
    for (const std::size_t kept : {afterTwo, afterTwo + 11, std::size_t{7}}) {
        SCOPED_TRACE(kept);
        RunSettings resumed = smallRun(folder.file("resumed.games"), 2);
        writeBytes(resumed.outputPath, expected.substr(0, kept));
        resumed.games = 4;
        ASSERT_EQ(run(resumed), 0);
        EXPECT_EQ(fileBytes(resumed.outputPath), expected);
    }
    // A file holding all the games asked for is left as it is.
    ASSERT_EQ(run(whole), 0);
    EXPECT_EQ(fileBytes(whole.outputPath), expected);
}

TEST(SelfPlay, ShardsPlayTheGamesOfTheirIndices) {
    harness::TempDirectory folder;
    ASSERT_EQ(run(smallRun(folder.file("all.games"), 4)), 0);
    const std::vector<GameRecord> all = gamesIn(folder.file("all.games"));
    for (std::uint32_t shard = 0; shard < 2; ++shard) {
        RunSettings part = smallRun(folder.file("part" + std::to_string(shard) + ".games"), 2);
        part.shard = shard;
        part.shardCount = 2;
        ASSERT_EQ(run(part), 0);
        const std::vector<GameRecord> games = gamesIn(part.outputPath);
        ASSERT_EQ(games.size(), 2u);
        for (std::uint32_t j = 0; j < 2; ++j) {
            // The same game as the index's in one file; only the marks of
            // first occurrence, which depend on the file, may differ.
            GameRecord game = games[j];
            GameRecord reference = all[shard + 2 * j];
            for (GameRecord* record : {&game, &reference})
                for (MoveEntry& entry : record->moves) entry.flags &= static_cast<std::uint8_t>(~kFirstOccurrence);
            EXPECT_EQ(game, reference) << "shard " << shard << ", game " << j;
        }
    }
}

TEST(SelfPlay, AFileOfOtherGamesIsLeftAloneAndTheRefusalNamesTheSettingThatDiffers) {
    harness::TempDirectory folder;
    const RunSettings original = smallRun(folder.file("games"), 1);
    ASSERT_EQ(run(original), 0);
    const std::string bytes = fileBytes(original.outputPath);
    struct Case {
        void (*change)(RunSettings&);
        const char* refusal;
    };
    const Case cases[] = {
        {[](RunSettings& r) { r.game.seed = 12; }, "played with --seed 11; this run asks for --seed 12"},
        {[](RunSettings& r) { r.game.nodes = 3001; }, "played with --nodes 3000; this run asks for --nodes 3001"},
        {[](RunSettings& r) { r.game.rule = Rule::Freestyle; },
         "played with --rule exact5; this run asks for --rule freestyle"},
        {[](RunSettings& r) { r.game.rule = Rule::Caro; }, "played with --rule exact5; this run asks for --rule caro"},
        {[](RunSettings& r) { r.game.size = 10; }, "played with --size 9; this run asks for --size 10"},
        {[](RunSettings& r) { r.shard = 1, r.shardCount = 2; }, "has index 0, shard 1/2 plays 1 there"},
    };
    for (const Case& c : cases) {
        RunSettings other = original;
        other.games = 2;
        c.change(other);
        std::ostringstream report;
        EXPECT_EQ(runSelfPlay(other, report), 2);
        EXPECT_NE(report.str().find(c.refusal), std::string::npos) << report.str();
        EXPECT_EQ(fileBytes(original.outputPath), bytes);
    }
    writeBytes(original.outputPath, "not a games file");
    EXPECT_EQ(run(original), 2);
    EXPECT_EQ(fileBytes(original.outputPath), "not a games file");
}

// Two runs of one shard never write its file at once: the second is refused
// and the file left as it is.
TEST(SelfPlay, AFileAnotherRunWritesIsRefused) {
    harness::TempDirectory folder;
    const RunSettings settings = smallRun(folder.file("games"), 1);
    const harness::FileLock otherRun(settings.outputPath);
    ASSERT_TRUE(otherRun.held());
    std::ostringstream report;
    EXPECT_EQ(runSelfPlay(settings, report), 2);
    EXPECT_NE(report.str().find("another process writes this file"), std::string::npos) << report.str();
    EXPECT_EQ(fileBytes(settings.outputPath), "");
}

TEST(SelfPlay, RandomMovesComeOnlyInTheFirstPliesAskedForAndOpeningsFromTheListWhenAsked) {
    harness::TempDirectory folder;
    const match::Opening listed = {{4, 4}, {5, 5}, {3, 5}};
    struct Case {
        int plies;
        double chance;
        double openingsShare;
    };
    for (const Case c : {Case{2, 1.0, 1.0}, Case{4, 0.0, 0.0}}) {
        RunSettings settings = smallRun(folder.file("random.games"), 3);
        settings.game.randomPlies = c.plies;
        settings.game.randomChance = c.chance;
        settings.game.openings = {listed};
        settings.game.openingsShare = c.openingsShare;
        std::filesystem::remove(settings.outputPath);
        ASSERT_EQ(run(settings), 0);
        int randomMoves = 0;
        for (const GameRecord& game : gamesIn(settings.outputPath)) {
            expectPlayedToItsEnd(game, settings.game);
            const bool fromList = game.opening == std::vector<std::uint16_t>{4 * 32 + 4, 5 * 32 + 5, 3 * 32 + 5};
            EXPECT_EQ(fromList, c.openingsShare == 1.0);
            // Random openings: 2 to 5 stones within 3 squares of the centre.
            EXPECT_TRUE(game.opening.size() >= 2 && game.opening.size() <= 5);
            for (const std::uint16_t square : game.opening)
                EXPECT_TRUE(std::abs(squareX(square) - 4) <= 3 && std::abs(squareY(square) - 4) <= 3);
            for (std::size_t i = 0; i < game.moves.size(); ++i) {
                const bool proven = (game.moves[i].flags & kProvenScore) != 0;
                const bool random = (game.moves[i].flags & kRandomMove) != 0;
                // A random ply may draw the search's own best move; a move
                // marked random is another one.
                if (random) {
                    EXPECT_TRUE(c.chance == 1.0 && static_cast<int>(i) < c.plies && !proven) << i;
                    EXPECT_NE(game.moves[i].played, game.moves[i].best) << i;
                    ++randomMoves;
                }
            }
        }
        EXPECT_EQ(randomMoves > 0, c.chance == 1.0);
    }
}

}  // namespace
}  // namespace morrow::selfplay
