/*
 * Turns games files into training samples for the network, with an optional text file that lists
 * the stones of the same positions. Each game is replayed on one shared board; a move entry
 * flagged as a first occurrence yields a sample of the position before it, and the move is played
 * either way. The header is written with a zero count that is replaced at the end, when the number
 * of samples is known. The counters gathered on the way also feed the closing report.
 */
#include "selfplay/sample_export.h"

#include <fstream>
#include <memory>
#include <ostream>

#include "board/board_tables.h"
#include "board/evaluation.h"
#include "board/position.h"
#include "selfplay/byte_order.h"
#include "selfplay/games_file.h"
#include "selfplay/network_features.h"

namespace morrow::selfplay {

namespace {

// Two bytes for each of the 317 counts and 16 for the fields after them: 650 bytes a sample.
constexpr std::uint32_t kSampleBytes = 2 * kNetworkFeatureCount + 16;
// Where the header holds the record count.
constexpr std::streamoff kCountOffset = 20;

// The three u32 words take 12 bytes, so an 8-byte magic puts the count at 20, as kCountOffset has
// it. The resize fills the rest of the header with zeros.
std::string samplesHeader(std::uint64_t count) {
    std::string out(kSamplesMagic, sizeof kSamplesMagic);
    appendLittleEndian(out, kSamplesVersion);
    appendLittleEndian(out, static_cast<std::uint32_t>(kNetworkFeatureCount));
    appendLittleEndian(out, kSampleBytes);
    appendLittleEndian(out, count);
    out.resize(kSamplesHeaderBytes, '\0');
    return out;
}

// The result for the side to move of a game with this winner.
std::uint8_t resultFor(bool blackToMove, std::uint8_t winner) {
    // The scale is 2 for a win, 1 for a draw and 0 for a loss. With White to move in a game White
    // won, both sides of the comparison below are false, so they are equal and give 2.
    if (winner == kDraw) return 1;
    return (winner == kBlackWins) == blackToMove ? 2 : 0;
}

std::string stoneText(Square square) { return std::to_string(squareX(square)) + ',' + std::to_string(squareY(square)); }

// Carries out one export. The counters are not reset by run(), so an object serves a single run,
// and the settings and the report stream are held by reference and must outlive it.
class SampleWriter {
public:
    SampleWriter(const ExportSettings& settings, std::ostream& report)
        : settings_(settings), report_(report), board_(std::make_unique<Position>()) {}

    int run() {
        initBoardTables();
        out_.open(settings_.outputPath, std::ios::binary | std::ios::trunc);
        if (!out_) return fail("cannot write " + settings_.outputPath);
        // The text file is optional: later code asks text_.is_open() rather than looking at the
        // path again.
        if (!settings_.positionsTextPath.empty()) {
            text_.open(settings_.positionsTextPath, std::ios::trunc);
            if (!text_) return fail("cannot write " + settings_.positionsTextPath);
        }
        out_ << samplesHeader(0);
        for (const std::string& path : settings_.gamesPaths) {
            const GamesFileRead read = readGamesFile(path);
            if (!read.error.empty()) return fail(path + ": " + read.error);
            if (read.tornTail) report_ << "export: " << path << ": a torn last record is left out" << std::endl;
            for (const GameRecord& record : read.records) exportGame(record);
            games_ += read.records.size();
        }
        out_.seekp(kCountOffset);
        appendCount();
        out_.close();
        if (!out_) return fail("writing " + settings_.outputPath + " failed");
        // text_ is still open here, so it is flushed by hand to bring out a late write error
        // before success is reported; its destructor would drop the error silently.
        if (text_.is_open() && !text_.flush()) return fail("writing " + settings_.positionsTextPath + " failed");
        // The repeated positions are the entries without the first-occurrence flag: 1000 searched
        // and 940 exported give 60.
        report_ << "export: " << games_ << " games from " << settings_.gamesPaths.size() << " files, " << searched_
                << " positions searched, " << exported_ << " exported (" << searched_ - exported_
                << " repeated) to " << settings_.outputPath << std::endl;
        return 0;
    }

private:
    int fail(const std::string& why) {
        report_ << "export: " << why << std::endl;
        return 2;
    }

    void appendCount() {
        std::string count;
        appendLittleEndian(count, exported_);
        out_ << count;
    }

    // Replays the game with black as X and writes the samples of its
    // positions flagged as first occurrences.
    void exportGame(const GameRecord& record) {
        Position& pos = *board_;
        pos.rule = static_cast<Rule>(record.rule);
        resetPosition(pos, record.width, record.height);
        setBlackColor(pos, kColorBitsX);
        for (const std::uint16_t square : record.opening) play(square);
        const std::uint32_t id = gameId(record.seed, record.index);
        for (const MoveEntry& entry : record.moves) {
            ++searched_;
            // The recorded flag alone decides, and it speaks of one games file, so a position
            // found in two files can be exported from each.
            if (entry.flags & kFirstOccurrence) writeSample(record, entry, id);
            play(entry.played);
        }
    }

    void play(Square square) {
        Position& pos = *board_;
        makeMove(pos, static_cast<Move>(square) | (pos.stoneCount % 2 == 0 ? kColorBitsX : kColorBitsO));
    }

    void writeSample(const GameRecord& record, const MoveEntry& entry, std::uint32_t id) {
        Position& pos = *board_;
        const bool blackToMove = sideToMove(pos) == Color::X;
        NetworkFeatureCounts counts;
        // The counts are taken from the mover's side, as are the score and the result below, so
        // that all three describe the same player.
        countNetworkFeatures(pos, blackToMove ? Color::X : Color::O, counts);
        std::uint8_t flags = blackToMove ? kSampleBlackToMove : 0;
        if (entry.flags & kProvenScore) flags |= kSampleProven;
        if (quickResult(pos) == 0 && !mustDefend(pos)) flags |= kSampleQuiet;
        if (entry.flags & kRandomMove) flags |= kSampleRandomMove;

        // The fields after the counts take 2 + 1 + 1 + 1 + 1 + 2 + 1 + 1 + 4 + 2 = 16 bytes. Each
        // append writes as many bytes as its argument's type has, so changing a type shifts all
        // later fields and breaks kSampleBytes.
        std::string sample;
        sample.reserve(kSampleBytes);
        for (const std::uint16_t count : counts) appendLittleEndian(sample, count);
        appendLittleEndian(sample, entry.score);
        appendLittleEndian(sample, resultFor(blackToMove, record.winner));
        appendLittleEndian(sample, record.rule);
        appendLittleEndian(sample, record.width);
        appendLittleEndian(sample, record.height);
        appendLittleEndian(sample, static_cast<std::uint16_t>(pos.stoneCount));
        appendLittleEndian(sample, flags);
        appendLittleEndian(sample, std::uint8_t{0});
        appendLittleEndian(sample, id);
        appendLittleEndian(sample, std::uint16_t{0});
        out_ << sample;
        ++exported_;

        // A text line is written only along with a sample, so line n of the text describes sample
        // n.
        if (!text_.is_open()) return;
        // int{} makes these bytes print as numbers; a std::uint8_t would go out as a character.
        text_ << int{record.width} << ' ' << int{record.height} << ' ' << int{record.rule};
        for (std::uint64_t i = 0; i < pos.stoneCount; ++i) text_ << ' ' << stoneText(moveSquare(historyMove(pos, i)));
        text_ << '\n';
    }

    const ExportSettings& settings_;
    std::ostream& report_;
    std::unique_ptr<Position> board_;
    std::ofstream out_;
    std::ofstream text_;
    std::uint64_t games_ = 0;
    std::uint64_t searched_ = 0;
    std::uint64_t exported_ = 0;
};

}  // namespace

int exportSamples(const ExportSettings& settings, std::ostream& report) {
    return SampleWriter(settings, report).run();
}

}  // namespace morrow::selfplay
