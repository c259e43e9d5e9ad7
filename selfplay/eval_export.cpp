#include "selfplay/eval_export.h"

#include <fstream>
#include <memory>
#include <ostream>

#include "board/board_tables.h"
#include "board/evaluation.h"
#include "board/position.h"
#include "selfplay/byte_order.h"
#include "selfplay/games_file.h"

namespace morrow::selfplay {

namespace {

// Where the header holds the record count.
constexpr std::streamoff kCountOffset = 16;

std::string evalHeader(std::uint64_t count) {
    std::string out(kEvalMagic, sizeof kEvalMagic);
    appendLittleEndian(out, kEvalVersion);
    appendLittleEndian(out, kEvalRecordBytes);
    appendLittleEndian(out, count);
    return out;
}

class EvalWriter {
public:
    EvalWriter(const EvalExportSettings& settings, std::ostream& report)
        : settings_(settings), report_(report), board_(std::make_unique<Position>()) {}

    int run() {
        initBoardTables();
        out_.open(settings_.outputPath, std::ios::binary | std::ios::trunc);
        if (!out_) return fail("cannot write " + settings_.outputPath);
        out_ << evalHeader(0);
        for (const std::string& path : settings_.gamesPaths) {
            const GamesFileRead read = readGamesFile(path);
            if (!read.error.empty()) return fail(path + ": " + read.error);
            if (read.tornTail) report_ << "export-eval: " << path << ": a torn last record is left out" << std::endl;
            for (const GameRecord& record : read.records) exportGame(record);
            games_ += read.records.size();
        }
        out_.seekp(kCountOffset);
        std::string count;
        appendLittleEndian(count, written_);
        out_ << count;
        out_.close();
        if (!out_) return fail("writing " + settings_.outputPath + " failed");
        report_ << "export-eval: " << games_ << " games from " << settings_.gamesPaths.size() << " files, "
                << written_ << " positions to " << settings_.outputPath << std::endl;
        return 0;
    }

private:
    int fail(const std::string& why) {
        report_ << "export-eval: " << why << std::endl;
        return 2;
    }

    // Replays the game with black as X; the position before each move entry
    // is evaluated as a fresh search would see it before centring its bias.
    void exportGame(const GameRecord& record) {
        Position& pos = *board_;
        pos.rule = static_cast<Rule>(record.rule);
        resetPosition(pos, record.width, record.height);
        setBlackColor(pos, kColorBitsX);
        for (const std::uint16_t square : record.opening) play(square);
        for (const MoveEntry& entry : record.moves) {
            writeRecord();
            play(entry.played);
        }
    }

    void play(Square square) {
        Position& pos = *board_;
        makeMove(pos, static_cast<Move>(square) | (pos.stoneCount % 2 == 0 ? kColorBitsX : kColorBitsO));
    }

    void writeRecord() {
        Position& pos = *board_;
        const bool quiet = quickResult(pos) == 0 && !mustDefend(pos);
        std::string bytes;
        appendLittleEndian(bytes, static_cast<std::int32_t>(evaluate(pos)));
        appendLittleEndian(bytes, quiet ? kEvalQuiet : std::uint8_t{0});
        appendLittleEndian(bytes, std::uint8_t{0});
        appendLittleEndian(bytes, std::uint16_t{0});
        out_ << bytes;
        ++written_;
    }

    const EvalExportSettings& settings_;
    std::ostream& report_;
    std::unique_ptr<Position> board_;
    std::ofstream out_;
    std::uint64_t games_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace

int exportEvaluations(const EvalExportSettings& settings, std::ostream& report) {
    return EvalWriter(settings, report).run();
}

}  // namespace morrow::selfplay
