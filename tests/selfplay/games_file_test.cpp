// The games file: records read back as written, a torn last record is left
// out and its start reported, malformed files are refused, and the marks of
// first occurrence follow the positions (stones and side to move), however
// they were reached.
#include "selfplay/games_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "board/types.h"

namespace morrow::selfplay {
namespace {

std::uint16_t sq(int x, int y) { return static_cast<std::uint16_t>(makeSquare(x, y)); }

GameRecord gameOf(std::vector<std::uint16_t> opening, std::vector<std::uint16_t> moves) {
    GameRecord record;
    record.opening = std::move(opening);
    for (const std::uint16_t square : moves) record.moves.push_back({square, square, 0, 0, 0});
    return record;
}

GameRecord sampleRecord() {
    GameRecord record;
    record.seed = 0x0123456789ABCDEFULL;
    record.index = 70001;
    record.width = 20;
    record.height = 17;
    record.rule = 2;
    record.winner = kWhiteWins;
    record.nodes = 40000;
    record.opening = {sq(10, 10), sq(11, 11), sq(9, 11)};
    record.moves = {{sq(19, 16), sq(19, 16), -32001, kFirstOccurrence, 1},
                    {sq(0, 0), kNoSquare, 1234, kRandomMove, 255},
                    {sq(12, 12), sq(12, 12), 31990, kFirstOccurrence | kProvenScore, 17}};
    return record;
}

GamesFileRead readBytes(const std::string& bytes) {
    std::istringstream in(bytes);
    return readGames(in);
}

TEST(GamesFile, RecordsReadBackAsWritten) {
    GameRecord empty = gameOf({sq(2, 2)}, {});
    const std::string bytes = gamesFileHeader() + encodeRecord(sampleRecord()) + encodeRecord(empty);
    ASSERT_EQ(bytes.substr(0, 16), std::string("MRWGAMES\1\0\0\0\0\0\0\0", 16));
    // The length word counts the rest of the record: 24 bytes, the opening, the moves.
    EXPECT_EQ(encodeRecord(sampleRecord()).size(), 4u + 24 + 2 * 3 + 8 * 3);
    EXPECT_EQ(encodeRecord(sampleRecord()).substr(0, 4), std::string("\x36\0\0\0", 4));

    const GamesFileRead read = readBytes(bytes);
    EXPECT_EQ(read.error, "");
    EXPECT_FALSE(read.tornTail);
    EXPECT_EQ(read.wholeBytes, bytes.size());
    EXPECT_EQ(read.records, (std::vector<GameRecord>{sampleRecord(), empty}));
}

TEST(GamesFile, ATornLastRecordIsLeftOutAndItsStartReported) {
    const std::string whole = gamesFileHeader() + encodeRecord(sampleRecord());
    const std::string last = encodeRecord(sampleRecord());
    for (const std::size_t kept : {std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{20}, last.size() - 1}) {
        const GamesFileRead read = readBytes(whole + last.substr(0, kept));
        EXPECT_EQ(read.error, "") << kept;
        EXPECT_TRUE(read.tornTail) << kept;
        EXPECT_EQ(read.wholeBytes, whole.size()) << kept;
        EXPECT_EQ(read.records.size(), 1u) << kept;
    }
    // A header cut short counts as no header at all; an empty file is no tear.
    const GamesFileRead cutHeader = readBytes(gamesFileHeader().substr(0, 9));
    EXPECT_TRUE(cutHeader.tornTail);
    EXPECT_EQ(cutHeader.wholeBytes, 0u);
    const GamesFileRead nothing = readBytes("");
    EXPECT_FALSE(nothing.tornTail);
    EXPECT_EQ(nothing.error, "");
}

TEST(GamesFile, MalformedFilesAreRefused) {
    auto withRecord = [](auto change) {
        GameRecord record = sampleRecord();
        change(record);
        return gamesFileHeader() + encodeRecord(record);
    };
    std::string badLength = gamesFileHeader() + encodeRecord(sampleRecord());
    badLength[16] = static_cast<char>(badLength[16] - 8);  // one move entry fewer than the count says
    badLength.resize(badLength.size() - 8);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"magic", "MRWGAMEZ" + gamesFileHeader().substr(8)},
        {"version", std::string("MRWGAMES\2\0\0\0\0\0\0\0", 16)},
        {"length", badLength},
        {"width", withRecord([](GameRecord& r) { r.width = 4; })},
        {"height", withRecord([](GameRecord& r) { r.height = 21; })},
        {"rule", withRecord([](GameRecord& r) { r.rule = 4; })},
        {"winner", withRecord([](GameRecord& r) { r.winner = 3; })},
        {"stone on a stone", withRecord([](GameRecord& r) { r.moves[1].played = sq(11, 11); })},
        {"move off the board", withRecord([](GameRecord& r) { r.moves[1].played = sq(5, 17); })},
        {"best off the board", withRecord([](GameRecord& r) { r.moves[1].best = sq(20, 0); })},
        {"opening off the board", withRecord([](GameRecord& r) { r.opening[0] = 0x3FF; })},
    };
    for (const auto& [name, bytes] : cases) EXPECT_NE(readBytes(bytes).error, "") << name;
}

std::vector<bool> firstMarks(const GameRecord& record) {
    std::vector<bool> marks;
    for (const MoveEntry& entry : record.moves) marks.push_back((entry.flags & kFirstOccurrence) != 0);
    return marks;
}

TEST(FirstOccurrence, APositionReachedAgainInAnyOrderIsARepeatAndOtherColoursAreNot) {
    std::unordered_set<std::uint64_t> seen;
    // Black 7,7 6,6 and white 8,8 9,9 before each game's third move, played
    // in another order in the second game; the third game has the colours
    // exchanged.
    GameRecord first = gameOf({sq(7, 7), sq(8, 8)}, {sq(6, 6), sq(9, 9), sq(5, 5)});
    GameRecord reordered = gameOf({sq(6, 6), sq(9, 9)}, {sq(7, 7), sq(8, 8), sq(4, 4)});
    GameRecord exchanged = gameOf({sq(8, 8), sq(7, 7)}, {sq(9, 9), sq(6, 6), sq(3, 3)});
    GameRecord again = first;
    again.moves[0].flags = kFirstOccurrence | kRandomMove;  // a stale mark is replaced, other flags stay
    for (GameRecord* record : {&first, &reordered, &exchanged, &again}) markFirstOccurrences(*record, seen);
    EXPECT_EQ(firstMarks(first), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(firstMarks(reordered), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(firstMarks(exchanged), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(firstMarks(again), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(again.moves[0].flags, kRandomMove);
    EXPECT_EQ(seen.size(), 8u);
}

}  // namespace
}  // namespace morrow::selfplay
