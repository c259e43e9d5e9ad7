// The sample export: one sample per position marked as a first occurrence,
// holding the features of that position from the side to move (as
// countNetworkFeatures counts them on the position replayed anew), the
// result and score for the side to move and the flags; the header counts
// them, and the text lists each position's stones.
#include "selfplay/sample_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/evaluation.h"
#include "harness/temp_directory.h"
#include "selfplay/games_file.h"
#include "selfplay/network_features.h"
#include "support/board_positions.h"

namespace morrow::selfplay {
namespace {

// Two bytes for each feature count and 16 for the fields after them; with the 317 features the
// header must name, 2 x 317 + 16 = 650, the size it must name too.
constexpr std::size_t kRecordBytes = 2 * kNetworkFeatureCount + 16;

// The fields follow the file's order: after the counts 2 + 1 + 1 + 1 + 1 + 2 + 1 + 1 + 4 + 2 = 16
// bytes. readSamples fills them one at a time, since the vector rules out copying the bytes whole.
struct Sample {
    std::vector<std::uint16_t> counts;
    std::int16_t score;
    std::uint8_t result, rule, width, height;
    std::uint16_t ply;
    std::uint8_t flags, reserved8;
    std::uint32_t gameId;
    std::uint16_t reserved16;
};

// Binary mode keeps line-end bytes unchanged on platforms that would translate them. A file that
// cannot be opened gives an empty string, which readSamples then reports as too short.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts the bytes together lowest first, whatever the byte order of the host. The cast to unsigned
// char keeps a byte like 0xCE at 206 where plain char could make it -50.
std::uint64_t little(const std::string& bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

// The samples of a file, after its header is checked.
std::vector<Sample> readSamples(const std::string& path) {
    const std::string bytes = fileBytes(path);
    std::vector<Sample> samples;
    EXPECT_GE(bytes.size(), 64u);
    if (bytes.size() < 64) return samples;
    EXPECT_EQ(bytes.substr(0, 8), "MRWSAMP1");
    EXPECT_EQ(little(bytes, 8, 4), 1u);
    EXPECT_EQ(little(bytes, 12, 4), 317u);
    EXPECT_EQ(little(bytes, 16, 4), 650u);
    // Magic, three words and the count end at byte 28; the rest of the 64-byte header must be
    // zero.
    EXPECT_EQ(bytes.substr(28, 36), std::string(36, '\0'));
    const std::uint64_t count = little(bytes, 20, 8);
    EXPECT_EQ(bytes.size(), 64 + count * kRecordBytes);
    // Bounded by the real size, so a wrong count is a failed expectation and not a read past the
    // end.
    for (std::size_t at = 64; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
        Sample s;
        for (int f = 0; f < kNetworkFeatureCount; ++f)
            s.counts.push_back(static_cast<std::uint16_t>(little(bytes, at + 2 * f, 2)));
        std::size_t p = at + 2 * kNetworkFeatureCount;
        // Each call moves p on, so the calls below must keep the file's field order.
        auto take = [&](std::size_t size) {
            const std::uint64_t value = little(bytes, p, size);
            p += size;
            return value;
        };
        // The cast back to 16 signed bits restores negative scores: the bytes CE FF read as
        // 0xFFCE, which is -50.
        s.score = static_cast<std::int16_t>(take(2));
        s.result = static_cast<std::uint8_t>(take(1));
        s.rule = static_cast<std::uint8_t>(take(1));
        s.width = static_cast<std::uint8_t>(take(1));
        s.height = static_cast<std::uint8_t>(take(1));
        s.ply = static_cast<std::uint16_t>(take(2));
        s.flags = static_cast<std::uint8_t>(take(1));
        s.reserved8 = static_cast<std::uint8_t>(take(1));
        s.gameId = static_cast<std::uint32_t>(take(4));
        s.reserved16 = static_cast<std::uint16_t>(take(2));
        samples.push_back(std::move(s));
    }
    return samples;
}

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

int exportFiles(const std::vector<std::string>& games, const std::string& output, const std::string& text = {}) {
    std::ostringstream report;
    return exportSamples({games, output, text}, report);
}

const std::vector<std::string> kCommittedGames = {std::string(MORROW_TEST_DATA_DIR) + "/selfplay-exact-15x15.games",
                                                  std::string(MORROW_TEST_DATA_DIR) + "/selfplay-renju-15x15.games"};

TEST(SampleExport, EverySampleHoldsItsPositionReplayedFromTheSideToMove) {
    harness::TempDirectory folder;
    ASSERT_EQ(exportFiles(kCommittedGames, folder.file("out.samples"), folder.file("out.txt")), 0);
    const std::vector<Sample> samples = readSamples(folder.file("out.samples"));
    const std::vector<std::string> text = lines(folder.file("out.txt"));
    ASSERT_EQ(text.size(), samples.size());

    std::size_t next = 0;
    bool sawRenju = false;
    for (const std::string& path : kCommittedGames) {
        const GamesFileRead read = readGamesFile(path);
        ASSERT_EQ(read.error, "");
        for (const GameRecord& game : read.records) {
            sawRenju = sawRenju || game.rule == static_cast<std::uint8_t>(Rule::Renju);
            auto pos = test::newPosition(game.width, game.height, static_cast<Rule>(game.rule));
            std::string stones;
            // Black (X) moves when the count of stones is even, so the colour has to be worked out
            // before makeMove adds one. The text grows along with the board: after 7,7 and 8,8 it
            // holds both pairs, each with a space in front.
            auto play = [&](std::uint16_t square) {
                const Color colour = pos->stoneCount % 2 == 0 ? Color::X : Color::O;
                makeMove(*pos, makeMoveWord(square, colour));
                stones += ' ';
                stones += std::to_string(squareX(square));
                stones += ',';
                stones += std::to_string(squareY(square));
            };
            for (const std::uint16_t square : game.opening) play(square);
            for (const MoveEntry& entry : game.moves) {
                // Unmarked entries have no sample but are still played below, as later positions
                // depend on them.
                if (entry.flags & kFirstOccurrence) {
                    SCOPED_TRACE("game " + std::to_string(game.index) + ", ply " + std::to_string(pos->stoneCount));
                    ASSERT_LT(next, samples.size());
                    const Sample& s = samples[next];
                    const bool blackToMove = pos->stoneCount % 2 == 0;
                    NetworkFeatureCounts counts;
                    countNetworkFeatures(*pos, blackToMove ? Color::X : Color::O, counts);
                    EXPECT_EQ(s.counts, std::vector<std::uint16_t>(std::begin(counts), std::end(counts)));
                    EXPECT_EQ(s.score, entry.score);
                    // 2 is a win for the side to move, 1 a draw, 0 a loss. When white won and
                    // white is to move, both comparisons with black are false, so they agree and
                    // give 2.
                    const int won = game.winner == kDraw ? 1 : (game.winner == kBlackWins) == blackToMove ? 2 : 0;
                    EXPECT_EQ(s.result, won);
                    EXPECT_EQ(s.rule, game.rule);
                    EXPECT_EQ(s.width, game.width);
                    EXPECT_EQ(s.height, game.height);
                    EXPECT_EQ(s.ply, pos->stoneCount);
                    const bool quiet = quickResult(*pos) == 0 && !mustDefend(*pos);
                    // 1 stands for black to move, 2 for a proven score, 4 for a quiet position and
                    // 8 for a random move; a quiet position with black to move gives 5.
                    const int flags = (blackToMove ? 1 : 0) | ((entry.flags & kProvenScore) ? 2 : 0) | (quiet ? 4 : 0) |
                                      ((entry.flags & kRandomMove) ? 8 : 0);
                    EXPECT_EQ(s.flags, flags);
                    EXPECT_EQ(s.gameId, gameId(game.seed, game.index));
                    EXPECT_EQ(s.reserved8 | s.reserved16, 0);
                    EXPECT_EQ(text[next], std::to_string(game.width) + " " + std::to_string(game.height) + " " +
                                              std::to_string(game.rule) + stones);
                    ++next;
                }
                // Played after the checks, since a sample describes the position before its move.
                play(entry.played);
            }
        }
    }
    EXPECT_EQ(next, samples.size());
    EXPECT_TRUE(sawRenju);
}

std::uint16_t sq(int x, int y) { return static_cast<std::uint16_t>(makeSquare(x, y)); }

TEST(SampleExport, ResultsSidesAndFlagsOfHandMadeGamesAndOnlyFirstOccurrences) {
    harness::TempDirectory folder;
    GameRecord won;  // white wins; black to move after the opening
    won.seed = 3;
    won.index = 9;
    won.winner = kWhiteWins;
    won.opening = {sq(7, 7), sq(8, 8)};
    // Plies 2 to 5: black, white, black, white to move. The third entry has no first-occurrence
    // mark and so gives no sample; the second plays another square than its best and carries the
    // random mark.
    won.moves = {{sq(6, 6), sq(6, 6), 100, kFirstOccurrence, 9},
                 {sq(9, 9), sq(1, 1), -50, kFirstOccurrence | kRandomMove, 9},
                 {sq(5, 5), sq(5, 5), 20, 0, 9},
                 {sq(10, 10), sq(10, 10), 31990, kFirstOccurrence | kProvenScore, 9}};
    GameRecord drawn = won;
    drawn.index = 10;
    drawn.winner = kDraw;
    // Keeps the first entry alone, so this game gives one sample, at ply 2.
    drawn.moves.resize(1);
    const std::string first = gamesFileHeader() + encodeRecord(won);
    std::ofstream(folder.file("a.games"), std::ios::binary) << first;
    // The second file ends in a torn record, which is left out.
    std::ofstream(folder.file("b.games"), std::ios::binary)
        << gamesFileHeader() + encodeRecord(drawn) + encodeRecord(won).substr(0, 30);

    ASSERT_EQ(exportFiles({folder.file("a.games"), folder.file("b.games")}, folder.file("out.samples")), 0);
    const std::vector<Sample> samples = readSamples(folder.file("out.samples"));
    ASSERT_EQ(samples.size(), 4u);
    struct Expected {
        int ply, score, result, flags;
        std::uint32_t id;
    };
    // White won, so black at ply 2 has result 0 and white at plies 3 and 5 has 2. Ply 4 is the
    // unmarked entry. The flags are 1 for black to move, 8 for random and 2 for proven; the drawn
    // game gives result 1.
    const Expected expected[] = {{2, 100, 0, 1, gameId(3, 9)},
                                 {3, -50, 2, 8, gameId(3, 9)},
                                 {5, 31990, 2, 2, gameId(3, 9)},
                                 {2, 100, 1, 1, gameId(3, 10)}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(samples[i].ply, expected[i].ply) << i;
        EXPECT_EQ(samples[i].score, expected[i].score) << i;
        EXPECT_EQ(samples[i].result, expected[i].result) << i;
        // The quiet flag is checked against the replayed positions above.
        EXPECT_EQ(samples[i].flags & ~4, expected[i].flags) << i;
        EXPECT_EQ(samples[i].gameId, expected[i].id) << i;
    }
    // The id has to depend on both the index and the seed.
    EXPECT_NE(gameId(3, 9), gameId(3, 10));
    EXPECT_NE(gameId(3, 9), gameId(4, 9));

    std::ofstream(folder.file("worse.games"), std::ios::binary) << "something else entirely";
    // The good file in front does not save the export: one file that cannot be read as games is
    // enough for 2.
    EXPECT_EQ(exportFiles({folder.file("a.games"), folder.file("worse.games")}, folder.file("x.samples")), 2);
    EXPECT_EQ(exportFiles({folder.file("missing.games")}, folder.file("x.samples")), 2);
}

}  // namespace
}  // namespace morrow::selfplay
