// The games file of self-play: a 16-byte header (magic "MRWGAMES", u32
// version 1, u32 0) and then one record per game, little-endian:
//
//   u32 bytes (the length of the rest of the record)
//   u64 seed, u32 game index
//   u8 width, u8 height, u8 rule (the Rule enum: 0 exact five, 1 freestyle,
//   2 renju), u8 winner (0 draw, 1 black, 2 white)
//   u32 nodes per move
//   u16 k opening stones, u16 m moves after the opening
//   k x u16 opening squares (x * 32 + y), black first, colours alternating
//   m x (u16 square played, u16 the search's best move or 0xFFFF, i16 score
//        of the mover, u8 flags, u8 depth reached)
//
// Records are appended whole; a record cut short at the end of the file
// (the writer stopped during a write) is not a record.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_set>
#include <vector>

namespace morrow::selfplay {

inline constexpr char kGamesMagic[8] = {'M', 'R', 'W', 'G', 'A', 'M', 'E', 'S'};
inline constexpr std::uint32_t kGamesVersion = 1;
inline constexpr std::size_t kGamesHeaderBytes = 16;

// Flags of a move entry.
inline constexpr std::uint8_t kFirstOccurrence = 1;  // the position before the move is new in this file
inline constexpr std::uint8_t kRandomMove = 2;       // the move played was drawn at random
inline constexpr std::uint8_t kProvenScore = 4;      // |score| >= kValueProven

inline constexpr std::uint16_t kNoSquare = 0xFFFF;

enum Winner : std::uint8_t { kDraw = 0, kBlackWins = 1, kWhiteWins = 2 };

struct MoveEntry {
    std::uint16_t played = 0;
    std::uint16_t best = kNoSquare;
    std::int16_t score = 0;
    std::uint8_t flags = 0;
    std::uint8_t depth = 0;
    friend bool operator==(const MoveEntry&, const MoveEntry&) = default;
};

struct GameRecord {
    std::uint64_t seed = 0;
    std::uint32_t index = 0;
    std::uint8_t width = 15;
    std::uint8_t height = 15;
    std::uint8_t rule = 0;
    std::uint8_t winner = kDraw;
    std::uint32_t nodes = 0;
    std::vector<std::uint16_t> opening;
    std::vector<MoveEntry> moves;
    friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

// The record's bytes, its length word first.
std::string encodeRecord(const GameRecord& record);
std::string gamesFileHeader();

// The 64-bit mix of the seed and the game index that every random choice
// of a game starts from; its high half is the game's id in the samples.
std::uint64_t gameSeed(std::uint64_t seed, std::uint32_t index);
inline std::uint32_t gameId(std::uint64_t seed, std::uint32_t index) {
    return static_cast<std::uint32_t>(gameSeed(seed, index) >> 32);
}

// Key of the position before each move entry of the record: its stones
// (black's and white's) and the side to move, as Zobrist keys.
std::vector<std::uint64_t> searchedPositionKeys(const GameRecord& record);

// Sets each entry's first-occurrence flag by whether its position is in
// seen, and adds the positions to seen.
void markFirstOccurrences(GameRecord& record, std::unordered_set<std::uint64_t>& seen);

struct GamesFileRead {
    std::vector<GameRecord> records;
    std::uint64_t wholeBytes = 0;  // header and whole records: where a torn tail begins
    bool tornTail = false;         // bytes after the last whole record
    std::string error;             // a bad header or a malformed record; empty when all is well
};

// Reads every whole record of a games file. A file shorter than the
// header counts as empty and torn (the header was being written).
GamesFileRead readGames(std::istream& in);
GamesFileRead readGamesFile(const std::string& path);

}  // namespace morrow::selfplay
