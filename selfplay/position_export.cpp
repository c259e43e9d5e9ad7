/*
 * Turns games files into one output file: a header, then records whose layout the caller's
 * callback decides. The header goes out first with a count of zero, and the true count is written
 * over it once all games are done, so a run stopped by a bad games file leaves zero there. The
 * replay steps a board through one game and shows the caller each position before its move is
 * made.
 */
#include "selfplay/position_export.h"

#include <fstream>
#include <ostream>

#include "board/board_tables.h"
#include "selfplay/byte_order.h"

namespace morrow::selfplay {

namespace {

// Where the header holds the record count.
constexpr std::streamoff kCountOffset = 16;

// The length 8 is given because the magic has no terminating zero. Magic and two u32 take 8 + 4 +
// 4 = 16 bytes, which is where kCountOffset expects the count.
std::string header(const PositionExport& format, std::uint64_t count) {
    std::string out(format.magic, 8);
    appendLittleEndian(out, format.version);
    appendLittleEndian(out, format.headerWord);
    appendLittleEndian(out, count);
    return out;
}

// A recorded square carries no colour, so the parity of the stones on the board gives it: with 0,
// 2 or 4 stones X plays, otherwise O.
void play(Position& pos, Square square) {
    makeMove(pos, static_cast<Move>(square) | (pos.stoneCount % 2 == 0 ? kColorBitsX : kColorBitsO));
}

}  // namespace

int exportPositions(const PositionExport& format, const std::vector<std::string>& gamesPaths,
                    const std::string& outputPath, const std::function<bool(const GameRecord&)>& keep,
                    const std::function<std::uint64_t(const GameRecord&, std::ostream&)>& writeGame,
                    std::ostream& report) {
    auto fail = [&](const std::string& why) {
        report << format.command << ": " << why << std::endl;
        return 2;
    };
    initBoardTables();
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    if (!out) return fail("cannot write " + outputPath);
    out << header(format, 0);
    std::uint64_t games = 0, written = 0;
    for (const std::string& path : gamesPaths) {
        const GamesFileRead read = readGamesFile(path);
        if (!read.error.empty()) return fail(path + ": " + read.error);
        if (read.tornTail) report << format.command << ": " << path << ": a torn last record is left out" << std::endl;
        for (const GameRecord& game : read.records) {
            if (!keep(game)) continue;
            written += writeGame(game, out);
            ++games;
        }
    }
    out.seekp(kCountOffset);
    // Only the header's last 8 bytes are written again, over the zero count.
    out << header(format, written).substr(kCountOffset);
    out.close();
    // A stream keeps its error state, so this one test after close() also catches a write that
    // failed earlier.
    if (!out) return fail("writing " + outputPath + " failed");
    report << format.command << ": " << games << " games from " << gamesPaths.size() << " files, " << written
           << " positions to " << outputPath << std::endl;
    return 0;
}

void replayGame(Position& pos, const GameRecord& game, const std::function<void(const MoveEntry&)>& atEntry) {
    pos.rule = static_cast<Rule>(game.rule);
    resetPosition(pos, game.width, game.height);
    setBlackColor(pos, kColorBitsX);
    for (const std::uint16_t square : game.opening) play(pos, square);
    for (const MoveEntry& entry : game.moves) {
        // The callback must leave the board as it found it, because the recorded move is played on
        // it next.
        atEntry(entry);
        play(pos, entry.played);
    }
}

}  // namespace morrow::selfplay
