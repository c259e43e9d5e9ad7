#include "selfplay/order_export.h"

#include <fstream>
#include <memory>
#include <ostream>

#include "board/board_tables.h"
#include "board/evaluation.h"
#include "board/position.h"
#include "search/move_picker.h"
#include "search/search_context.h"
#include "search/search_stack.h"
#include "search/search_worker.h"
#include "selfplay/byte_order.h"
#include "selfplay/games_file.h"

namespace morrow::selfplay {

namespace {

// Where the header holds the record count.
constexpr std::streamoff kCountOffset = 16;

std::string orderHeader(std::uint64_t count) {
    std::string out(kOrderMagic, sizeof kOrderMagic);
    appendLittleEndian(out, kOrderVersion);
    appendLittleEndian(out, std::uint32_t{0});
    appendLittleEndian(out, count);
    return out;
}

class OrderWriter {
public:
    OrderWriter(const OrderExportSettings& settings, std::ostream& report)
        : settings_(settings), report_(report), worker_(std::make_unique<MainSearchWorker>(context_)) {}

    int run() {
        initBoardTables();
        out_.open(settings_.outputPath, std::ios::binary | std::ios::trunc);
        if (!out_) return fail("cannot write " + settings_.outputPath);
        out_ << orderHeader(0);
        for (const std::string& path : settings_.gamesPaths) {
            const GamesFileRead read = readGamesFile(path);
            if (!read.error.empty()) return fail(path + ": " + read.error);
            if (read.tornTail) report_ << "export-order: " << path << ": a torn last record is left out" << std::endl;
            for (const GameRecord& record : read.records)
                if (gameId(record.seed, record.index) % settings_.gameIdModulus == 0) exportGame(record);
        }
        out_.seekp(kCountOffset);
        std::string count;
        appendLittleEndian(count, written_);
        out_ << count;
        out_.close();
        if (!out_) return fail("writing " + settings_.outputPath + " failed");
        report_ << "export-order: " << games_ << " games from " << settings_.gamesPaths.size() << " files, "
                << written_ << " positions to " << settings_.outputPath << std::endl;
        return 0;
    }

private:
    int fail(const std::string& why) {
        report_ << "export-order: " << why << std::endl;
        return 2;
    }

    // Replays the game with black as X in the worker's own position.
    void exportGame(const GameRecord& record) {
        Position& pos = *worker_->position;
        pos.rule = static_cast<Rule>(record.rule);
        resetPosition(pos, record.width, record.height);
        setBlackColor(pos, kColorBitsX);
        for (const std::uint16_t square : record.opening) play(square);
        for (const MoveEntry& entry : record.moves) {
            writeRecord(record, entry);
            play(entry.played);
        }
        ++games_;
    }

    void play(Square square) {
        Position& pos = *worker_->position;
        makeMove(pos, static_cast<Move>(square) | (pos.stoneCount % 2 == 0 ? kColorBitsX : kColorBitsO));
    }

    // The picker of the root as the search makes it, on tables nothing has
    // written to: it only reads them, so one worker serves every position.
    void writeRecord(const GameRecord& record, const MoveEntry& entry) {
        Position& pos = *worker_->position;
        const bool defence = mustDefend(pos);
        initSearchStack(stack_);
        MovePicker picker(*worker_, 0, stack_.root(), defence);
        std::vector<std::uint16_t> before, quiet;
        while (const Move m = picker.next(false))
            (picker.stage == PickQuiets ? quiet : before).push_back(static_cast<std::uint16_t>(moveSquare(m)));
        const bool reachedQuiets = picker.stage == PickQuiets || picker.stage == GenerateQuiets;
        const std::uint8_t flags =
            (defence ? kOrderDefence : 0) | (!defence && !reachedQuiets ? kOrderNoQuietStage : 0);
        const std::uint8_t bestClass =
            entry.best == kNoSquare ? kOrderNoClass
                                    : static_cast<std::uint8_t>(cellClassOf(pos, entry.best, sideToMove(pos)) & 0xF);
        std::string bytes;
        appendLittleEndian(bytes, record.seed);
        appendLittleEndian(bytes, record.index);
        appendLittleEndian(bytes, static_cast<std::uint16_t>(pos.stoneCount));
        appendLittleEndian(bytes, flags);
        appendLittleEndian(bytes, bestClass);
        appendLittleEndian(bytes, static_cast<std::uint16_t>(before.size()));
        appendLittleEndian(bytes, static_cast<std::uint16_t>(quiet.size()));
        for (const std::uint16_t square : before) appendLittleEndian(bytes, square);
        for (const std::uint16_t square : quiet) appendLittleEndian(bytes, square);
        out_ << bytes;
        ++written_;
    }

    const OrderExportSettings& settings_;
    std::ostream& report_;
    SearchContext context_;
    std::unique_ptr<MainSearchWorker> worker_;
    SearchStack stack_;
    std::ofstream out_;
    std::uint64_t games_ = 0;
    std::uint64_t written_ = 0;
};

}  // namespace

int exportMoveOrders(const OrderExportSettings& settings, std::ostream& report) {
    return OrderWriter(settings, report).run();
}

}  // namespace morrow::selfplay
