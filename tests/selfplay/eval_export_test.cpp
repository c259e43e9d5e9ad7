// The evaluation export: one record per move entry of every whole game, in
// file order, holding evaluate() of the position before the move (replayed
// anew, bias 0) and whether it is quiet; the header counts them.
#include "selfplay/eval_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/evaluation.h"
#include "harness/temp_directory.h"
#include "selfplay/games_file.h"
#include "support/replayed_games.h"

namespace morrow::selfplay {
namespace {

// One record as the file lays it out: 4 bytes of value, 1 of flags, 3 reserved, 8 in all. It is
// filled field by field, as its size in memory need not be 8.
struct Record {
    std::int32_t value;
    std::uint8_t flags;
    std::uint32_t reserved;
};

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the number byte by byte, lowest first, so the result does not depend on the host's byte
// order. The cast to unsigned char keeps bytes of 0x80 and up from counting as negative.
std::uint64_t little(const std::string& bytes, std::size_t at, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
}

// The records of a file, after its header is checked.
std::vector<Record> readRecords(const std::string& path) {
    const std::string bytes = fileBytes(path);
    std::vector<Record> records;
    EXPECT_GE(bytes.size(), kEvalHeaderBytes);
    // ASSERT_GE would need a function returning void, so a short file is reported above and left
    // here, before the header is read.
    if (bytes.size() < kEvalHeaderBytes) return records;
    EXPECT_EQ(bytes.substr(0, 8), "MRWEVAL1");
    EXPECT_EQ(little(bytes, 8, 4), 1u);
    EXPECT_EQ(little(bytes, 12, 4), 8u);
    const std::uint64_t count = little(bytes, 16, 8);
    EXPECT_EQ(bytes.size(), kEvalHeaderBytes + count * kEvalRecordBytes);
    // The bound is the real size, not count, so a wrong count fails the test without reading past
    // the end.
    for (std::size_t at = kEvalHeaderBytes; at + kEvalRecordBytes <= bytes.size(); at += kEvalRecordBytes)
        records.push_back({static_cast<std::int32_t>(little(bytes, at, 4)), static_cast<std::uint8_t>(bytes[at + 4]),
                           static_cast<std::uint32_t>(little(bytes, at + 5, 3))});
    return records;
}

int exportFiles(const std::vector<std::string>& games, const std::string& output) {
    std::ostringstream report;
    return exportEvaluations({games, output}, report);
}

using test::kCommittedGames;

TEST(EvalExport, EveryRecordHoldsTheStaticValueOfItsPositionReplayed) {
    harness::TempDirectory folder;
    ASSERT_EQ(exportFiles(kCommittedGames, folder.file("out.eval")), 0);
    const std::vector<Record> records = readRecords(folder.file("out.eval"));

    std::size_t next = 0;
    bool sawRenju = false, sawQuiet = false, sawLoud = false, sawNonZero = false;
    test::replayGames(kCommittedGames, [&](const GameRecord& game, const MoveEntry&, Position& pos) {
        sawRenju = sawRenju || game.rule == static_cast<std::uint8_t>(Rule::Renju);
        // Inside the lambda an ASSERT leaves just this one call, which is enough to guard the
        // index below.
        ASSERT_LT(next, records.size());
        const Record& r = records[next++];
        EXPECT_EQ(r.value, evaluate(pos));
        const bool quiet = quickResult(pos) == 0 && !mustDefend(pos);
        EXPECT_EQ(r.flags, quiet ? kEvalQuiet : 0);
        EXPECT_EQ(r.reserved, 0u);
        sawQuiet = sawQuiet || quiet;
        sawLoud = sawLoud || !quiet;
        sawNonZero = sawNonZero || r.value != 0;
    });
    EXPECT_EQ(next, records.size());
    // Keeps the comparison from passing on data that has no Renju game, no quiet or no loud
    // position, or just zero values.
    EXPECT_TRUE(sawRenju && sawQuiet && sawLoud && sawNonZero);
}

TEST(EvalExport, TornTailsAreLeftOutAndBadFilesRefused) {
    harness::TempDirectory folder;
    GameRecord game;
    game.seed = 3;
    game.index = 9;
    game.winner = kWhiteWins;
    game.opening = {static_cast<std::uint16_t>(makeSquare(7, 7)), static_cast<std::uint16_t>(makeSquare(8, 8))};
    game.moves = {{static_cast<std::uint16_t>(makeSquare(6, 6)), kNoSquare, 100, kFirstOccurrence, 9},
                  {static_cast<std::uint16_t>(makeSquare(9, 9)), kNoSquare, -50, 0, 9}};
    // A whole record of this game takes 48 bytes (4 + 24 + 2 x 2 + 8 x 2), so 30 bytes of a second
    // copy make a torn tail. Each reading yields two records, four for the file given twice.
    std::ofstream(folder.file("a.games"), std::ios::binary)
        << gamesFileHeader() + encodeRecord(game) + encodeRecord(game).substr(0, 30);
    ASSERT_EQ(exportFiles({folder.file("a.games"), folder.file("a.games")}, folder.file("out.eval")), 0);
    const std::vector<Record> records = readRecords(folder.file("out.eval"));
    ASSERT_EQ(records.size(), 4u);
    // The game's first position is its two opening stones; the second file repeats the first.
    auto pos = morrow::test::newPosition(15, 15, Rule::ExactFive);
    // The game leaves width, height and rule at their defaults, which this board has to match. X
    // has the first opening stone and O the second.
    makeMove(*pos, makeMoveWord(makeSquare(7, 7), Color::X));
    makeMove(*pos, makeMoveWord(makeSquare(8, 8), Color::O));
    EXPECT_EQ(records[0].value, evaluate(*pos));
    EXPECT_EQ(records[2].value, records[0].value);
    EXPECT_EQ(records[3].value, records[1].value);

    std::ofstream(folder.file("worse.games"), std::ios::binary) << "something else entirely";
    // A bad file fails the whole export with 2, even when a good one comes before it.
    EXPECT_EQ(exportFiles({folder.file("a.games"), folder.file("worse.games")}, folder.file("x.eval")), 2);
    EXPECT_EQ(exportFiles({folder.file("missing.games")}, folder.file("x.eval")), 2);
}

}  // namespace
}  // namespace morrow::selfplay
