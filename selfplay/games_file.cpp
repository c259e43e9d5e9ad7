/*
 * Encodes finished games as bytes, reads them back with checks, and derives the seeds and position
 * keys that go with them. encodeRecord and readGames walk the same fields in the same order, so a
 * change to one needs the same change in the other and in the two size constants. Reading keeps
 * two cases apart: a record cut short ends the file quietly as a torn tail, while a complete but
 * impossible one is an error. markFirstOccurrences builds on searchedPositionKeys, and the set
 * passed to it carries the positions from game to game.
 */
#include "selfplay/games_file.h"

#include <bitset>
#include <fstream>
#include <istream>
#include <iterator>

#include "board/types.h"
#include "board/zobrist.h"
#include "selfplay/byte_order.h"

namespace morrow::selfplay {

namespace {

// Record bytes after the length word, without the opening and the moves.
constexpr std::uint32_t kFixedRecordBytes = 24;
// Two bytes each for played, best and score, one each for flags and depth. The 24 above is 8 + 4
// for seed and index, four single bytes, 4 for nodes and 2 + 2 for the counts.
constexpr std::uint32_t kMoveEntryBytes = 8;

// Reads little-endian numbers from a byte range; reading past its end
// gives zeros and marks the reader exhausted.
class ByteReader {
public:
    ByteReader(const char* data, std::size_t size) : data_(data), size_(size) {}

    template <typename Number>
    Number take() {
        if (at_ + sizeof(Number) > size_) {
            // One past the end makes the exhausted state permanent, since even a one-byte read
            // then fails. Reading exactly to the end leaves at_ equal to size_, which is not
            // exhausted.
            at_ = size_ + 1;
            return 0;
        }
        std::uint64_t bits = 0;
        // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended
        // and fill the higher bits with ones.
        for (std::size_t i = 0; i < sizeof(Number); ++i)
            bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[at_ + i])) << (8 * i);
        at_ += sizeof(Number);
        return static_cast<Number>(bits);
    }
    bool exhausted() const { return at_ > size_; }

private:
    const char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

bool isBoardSquare(std::uint16_t square, const GameRecord& record) {
    return square < kGridStride * kGridStride && squareX(square) < record.width && squareY(square) < record.height;
}

// Why the record read from a length-complete block cannot be a game: sizes,
// rule or winner out of range, or a stone off the board or on a stone.
std::string recordFault(const GameRecord& record) {
    if (record.width < kMinBoardSize || record.width > kMaxBoardSize || record.height < kMinBoardSize ||
        record.height > kMaxBoardSize)
        return "board size out of range";
    if (record.rule >= kRuleCount) return "unknown rule";
    if (record.winner > kWhiteWins) return "unknown winner";
    std::bitset<kGridStride * kGridStride> taken;
    auto place = [&](std::uint16_t square) {
        // The board test comes first because it also keeps the square within the bitset, whose
        // test throws on an index out of range.
        if (!isBoardSquare(square, record) || taken.test(square)) return false;
        taken.set(square);
        return true;
    };
    for (const std::uint16_t square : record.opening)
        if (!place(square)) return "an opening stone off the board or on a stone";
    for (const MoveEntry& entry : record.moves) {
        if (!place(entry.played)) return "a move off the board or on a stone";
        // The best move only has to lie on the board; it is not placed, so it takes no square from
        // later moves.
        if (entry.best != kNoSquare && !isBoardSquare(entry.best, record)) return "a best move off the board";
    }
    return {};
}

}  // namespace

std::string encodeRecord(const GameRecord& record) {
    std::string out;
    // The length leaves out its own four bytes: 3 opening stones and 10 moves give 24 + 6 + 80 =
    // 110, and the record takes 114.
    appendLittleEndian(out, static_cast<std::uint32_t>(kFixedRecordBytes + 2 * record.opening.size() +
                                        kMoveEntryBytes * record.moves.size()));
    appendLittleEndian(out, record.seed);
    appendLittleEndian(out, record.index);
    appendLittleEndian(out, record.width);
    appendLittleEndian(out, record.height);
    appendLittleEndian(out, record.rule);
    appendLittleEndian(out, record.winner);
    appendLittleEndian(out, record.nodes);
    // Both counts are stored in 16 bits, so neither list may exceed 65535 entries.
    appendLittleEndian(out, static_cast<std::uint16_t>(record.opening.size()));
    appendLittleEndian(out, static_cast<std::uint16_t>(record.moves.size()));
    for (const std::uint16_t square : record.opening) appendLittleEndian(out, square);
    for (const MoveEntry& entry : record.moves) {
        appendLittleEndian(out, entry.played);
        appendLittleEndian(out, entry.best);
        appendLittleEndian(out, entry.score);
        appendLittleEndian(out, entry.flags);
        appendLittleEndian(out, entry.depth);
    }
    return out;
}

std::string gamesFileHeader() {
    // The magic has no terminating zero, so its length must be given.
    std::string out(kGamesMagic, sizeof kGamesMagic);
    appendLittleEndian(out, kGamesVersion);
    appendLittleEndian(out, std::uint32_t{0});
    return out;
}

std::uint64_t gameSeed(std::uint64_t seed, std::uint32_t index) {
    // The index is widened before the multiplication, which wraps at 64 bits. The multiplier is
    // odd, so for one seed different indices give different states.
    std::uint64_t state = seed ^ (std::uint64_t{index} * 0xD1B54A32D192ED03ULL);
    zobrist_detail::splitMix64(state);
    return zobrist_detail::splitMix64(state);
}

std::vector<std::uint64_t> searchedPositionKeys(const GameRecord& record) {
    std::uint64_t key = 0;
    std::size_t stones = 0;
    auto play = [&](std::uint16_t square) {
        key ^= stoneKey(makeMoveWord(square, stones % 2 == 0 ? Color::X : Color::O));
        ++stones;
    };
    for (const std::uint16_t square : record.opening) play(square);
    std::vector<std::uint64_t> keys;
    keys.reserve(record.moves.size());
    for (const MoveEntry& entry : record.moves) {
        // The side to move goes into the stored key only, never into the running one, which holds
        // just the stones.
        keys.push_back(stones % 2 == 0 ? key : key ^ SideKey);
        play(entry.played);
    }
    return keys;
}

void markFirstOccurrences(GameRecord& record, std::unordered_set<std::uint64_t>& seen) {
    const std::vector<std::uint64_t> keys = searchedPositionKeys(record);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const bool first = seen.insert(keys[i]).second;
        std::uint8_t& flags = record.moves[i].flags;
        // The flag is cleared as well as set, so a record marked earlier can be marked again
        // against another set.
        flags = static_cast<std::uint8_t>(first ? flags | kFirstOccurrence : flags & ~kFirstOccurrence);
    }
}

GamesFileRead readGames(std::istream& in) {
    GamesFileRead read;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An empty file is no error and has no torn tail; wholeBytes stays 0.
    if (bytes.empty()) return read;
    if (bytes.size() < kGamesHeaderBytes) {
        read.tornTail = true;
        return read;
    }
    if (bytes.compare(0, kGamesHeaderBytes, gamesFileHeader()) != 0) {
        read.error = "not a games file of version 1 (bad header)";
        return read;
    }
    std::size_t at = kGamesHeaderBytes;
    while (at < bytes.size()) {
        ByteReader length(bytes.data() + at, bytes.size() - at);
        const std::uint32_t size = length.take<std::uint32_t>();
        // The exhausted test comes first: it ensures that four bytes are there, so the subtraction
        // cannot wrap below zero.
        if (length.exhausted() || bytes.size() - at - 4 < size) {
            read.tornTail = true;
            break;
        }
        ByteReader body(bytes.data() + at + 4, size);
        GameRecord record;
        record.seed = body.take<std::uint64_t>();
        record.index = body.take<std::uint32_t>();
        record.width = body.take<std::uint8_t>();
        record.height = body.take<std::uint8_t>();
        record.rule = body.take<std::uint8_t>();
        record.winner = body.take<std::uint8_t>();
        record.nodes = body.take<std::uint32_t>();
        const std::uint16_t k = body.take<std::uint16_t>();
        const std::uint16_t m = body.take<std::uint16_t>();
        std::string fault;
        // Checked before the lists are sized and filled, so the reads below cannot run out of
        // bytes.
        if (body.exhausted() || size != kFixedRecordBytes + 2u * k + kMoveEntryBytes * m) {
            fault = "its length does not fit its stone counts";
        } else {
            record.opening.resize(k);
            for (std::uint16_t& square : record.opening) square = body.take<std::uint16_t>();
            record.moves.resize(m);
            for (MoveEntry& entry : record.moves) {
                entry.played = body.take<std::uint16_t>();
                entry.best = body.take<std::uint16_t>();
                entry.score = body.take<std::int16_t>();
                entry.flags = body.take<std::uint8_t>();
                entry.depth = body.take<std::uint8_t>();
            }
            fault = recordFault(record);
        }
        if (!fault.empty()) {
            // The records before the bad one are kept, but wholeBytes stays 0, as it is set only
            // after the loop.
            read.error = "record at byte " + std::to_string(at) + ": " + fault;
            return read;
        }
        read.records.push_back(std::move(record));
        at += 4 + size;
    }
    read.wholeBytes = at;
    return read;
}

GamesFileRead readGamesFile(const std::string& path) {
    // Binary mode keeps the platform from translating bytes that look like line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        GamesFileRead read;
        read.error = "cannot read " + path;
        return read;
    }
    return readGames(in);
}

}  // namespace morrow::selfplay
