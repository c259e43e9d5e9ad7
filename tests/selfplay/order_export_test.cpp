// The move-order export: one record per move entry of every game kept, in
// file order, naming its game and ply; the root's candidates each once, the
// threats or defences first and then the quiet stage, which fresh tables
// order by the square bonus alone; the best move's class and the flags as
// the position shows them.
#include "selfplay/order_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/evaluation.h"
#include "harness/temp_directory.h"
#include "search/root_moves.h"
#include "selfplay/games_file.h"
#include "support/replayed_games.h"

namespace morrow::selfplay {
namespace {

// One record as read back: 20 fixed bytes (8 + 4 + 2 + 1 + 1, then two counts of 2), followed by
// the squares of both lists at 2 bytes each. The length therefore varies, and a record can be
// found only by reading the ones before it.
struct OrderRecord {
    std::uint64_t seed;
    std::uint32_t index;
    std::uint16_t ply;
    std::uint8_t flags;
    std::uint8_t bestClass;
    std::vector<std::uint16_t> before;
    std::vector<std::uint16_t> quiet;
};

// Reads a little-endian number and moves at past it, so the calls must come in the order of the
// fields in the file.
std::uint64_t little(const std::string& bytes, std::size_t& at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    at += size;
    return value;
}

// The records of a file, after its header is checked.
std::vector<OrderRecord> readOrders(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<OrderRecord> records;
    EXPECT_GE(bytes.size(), kOrderHeaderBytes);
    if (bytes.size() < kOrderHeaderBytes) return records;
    EXPECT_EQ(bytes.substr(0, 8), "MRWORDR1");
    std::size_t at = 8;
    EXPECT_EQ(little(bytes, at, 4), 1u);
    EXPECT_EQ(little(bytes, at, 4), 0u);
    const std::uint64_t count = little(bytes, at, 8);
    // There must be room for the fixed 20 bytes; anything shorter left at the end is caught by the
    // check of at after the loop.
    while (at + 20 <= bytes.size()) {
        OrderRecord r;
        r.seed = little(bytes, at, 8);
        r.index = static_cast<std::uint32_t>(little(bytes, at, 4));
        r.ply = static_cast<std::uint16_t>(little(bytes, at, 2));
        r.flags = static_cast<std::uint8_t>(little(bytes, at, 1));
        r.bestClass = static_cast<std::uint8_t>(little(bytes, at, 1));
        // before is read first: the declarators of one declaration are evaluated from left to
        // right, which matches the file.
        const std::size_t before = little(bytes, at, 2), quiet = little(bytes, at, 2);
        for (std::size_t k = 0; k < before; ++k) r.before.push_back(static_cast<std::uint16_t>(little(bytes, at, 2)));
        for (std::size_t k = 0; k < quiet; ++k) r.quiet.push_back(static_cast<std::uint16_t>(little(bytes, at, 2)));
        records.push_back(r);
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(records.size(), count);
    return records;
}

// every = 1 keeps each game, since any id is a multiple of 1.
int exportFiles(const std::vector<std::string>& games, const std::string& output, std::uint32_t every = 1) {
    std::ostringstream report;
    return exportMoveOrders({games, output, every}, report);
}

using test::kCommittedGames;

TEST(OrderExport, EveryRecordHoldsTheRootCandidatesOfItsPositionEachOnce) {
    harness::TempDirectory folder;
    ASSERT_EQ(exportFiles(kCommittedGames, folder.file("out.order")), 0);
    const std::vector<OrderRecord> records = readOrders(folder.file("out.order"));

    std::size_t next = 0;
    bool sawDefence = false, sawQuietBest = false, sawLoudBest = false, sawBothStages = false;
    test::replayGames(kCommittedGames, [&](const GameRecord& game, const MoveEntry& entry, Position& pos) {
        ASSERT_LT(next, records.size());
        const OrderRecord& r = records[next++];
        EXPECT_EQ(r.seed, game.seed);
        EXPECT_EQ(r.index, game.index);
        // ply counts the stones on the board before the move, opening included.
        EXPECT_EQ(r.ply, pos.stoneCount);
        const Color mover = sideToMove(pos);
        const bool defence = mustDefend(pos);
        EXPECT_EQ((r.flags & kOrderDefence) != 0, defence);
        EXPECT_EQ(r.bestClass, cellClassOf(pos, entry.best, mover) & 0xF);

        // Together the stages hand out the root's candidates, each once.
        std::vector<std::uint16_t> handedOut = r.before;
        // handedOut is a copy, because it gets sorted while the order of r.quiet is still needed
        // below.
        handedOut.insert(handedOut.end(), r.quiet.begin(), r.quiet.end());
        std::vector<std::uint16_t> candidates;
        for (const Move m : rootCandidates(pos)) candidates.push_back(static_cast<std::uint16_t>(moveSquare(m)));
        std::sort(handedOut.begin(), handedOut.end());
        std::sort(candidates.begin(), candidates.end());
        EXPECT_EQ(handedOut, candidates);
        // Equal lists could still share a duplicate; once sorted, equal squares are neighbours and
        // adjacent_find shows them.
        EXPECT_TRUE(std::adjacent_find(handedOut.begin(), handedOut.end()) == handedOut.end());

        // The quiet stage: quiet squares, the square bonus alone ordering them.
        if (defence) {
            // When the side to move must defend, all candidates belong to the first list, so
            // nothing is left for the quiet stage.
            EXPECT_TRUE(r.quiet.empty());
        }
        for (std::size_t k = 0; k < r.quiet.size(); ++k) {
            // The class is compared by its low four bits; up to ClassThreeCombo counts as quiet
            // here, above it as loud.
            EXPECT_LE(cellClassOf(pos, r.quiet[k], mover) & 0xF, ClassThreeCombo);
            if (k > 0) {
                // Ties are allowed, so only a rising bonus between neighbours fails.
                EXPECT_GE(pos.squareBonus[r.quiet[k - 1]], pos.squareBonus[r.quiet[k]]);
            }
        }
        sawDefence = sawDefence || defence;
        sawQuietBest = sawQuietBest || r.bestClass <= ClassThreeCombo;
        sawLoudBest = sawLoudBest || r.bestClass > ClassThreeCombo;
        sawBothStages = sawBothStages || (!r.before.empty() && !r.quiet.empty());
    });
    EXPECT_EQ(next, records.size());
    // Makes sure the games reach each branch, or the checks above could pass without testing
    // anything.
    EXPECT_TRUE(sawDefence && sawQuietBest && sawLoudBest && sawBothStages);
}

TEST(OrderExport, EveryKeepsTheGamesOfItsIdsAndBadFilesAreRefused) {
    harness::TempDirectory folder;
    std::vector<GameRecord> games;
    std::string bytes = gamesFileHeader();
    for (std::uint32_t index = 0; index < 40; ++index) {
        GameRecord game;
        game.seed = 5;
        game.index = index;
        game.opening = {static_cast<std::uint16_t>(makeSquare(7, 7))};
        // One move entry per game, so records can be counted as games. With no best square there
        // is no class to store, hence kOrderNoClass below.
        game.moves = {{static_cast<std::uint16_t>(makeSquare(8, 8)), kNoSquare, 0, kFirstOccurrence, 3}};
        bytes += encodeRecord(game);
        games.push_back(game);
    }
    std::ofstream(folder.file("a.games"), std::ios::binary) << bytes;
    ASSERT_EQ(exportFiles({folder.file("a.games")}, folder.file("all.order")), 0);
    EXPECT_EQ(readOrders(folder.file("all.order")).size(), 40u);
    ASSERT_EQ(exportFiles({folder.file("a.games")}, folder.file("some.order"), 4), 0);
    std::vector<std::uint32_t> kept, expected;
    for (const OrderRecord& r : readOrders(folder.file("some.order"))) {
        kept.push_back(r.index);
        EXPECT_EQ(r.bestClass, kOrderNoClass);
    }
    // Works out the kept games independently, in file order, by the rule that the id must be a
    // multiple of 4.
    for (const GameRecord& game : games)
        if (gameId(game.seed, game.index) % 4 == 0) expected.push_back(game.index);
    EXPECT_EQ(kept, expected);
    // A filter that kept all games or none would leave the comparison above with little to show.
    EXPECT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), 40u);

    std::ofstream(folder.file("worse.games"), std::ios::binary) << "something else entirely";
    // One unreadable file makes the whole export return 2, whatever the files before it hold.
    EXPECT_EQ(exportFiles({folder.file("a.games"), folder.file("worse.games")}, folder.file("x.order")), 2);
    EXPECT_EQ(exportFiles({folder.file("missing.games")}, folder.file("x.order")), 2);
}

}  // namespace
}  // namespace morrow::selfplay
