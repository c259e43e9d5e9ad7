/*
 * Records the order in which a root move picker hands out its moves, for each move entry of the
 * games kept. The games are replayed directly in the board of a single search worker, and before
 * each recorded move a new picker is run there until it has no more to give. Its moves are split
 * by stage into two lists, and the number of records goes back to the shared exporter for the
 * header.
 */
#include "selfplay/order_export.h"

#include <memory>
#include <ostream>

#include "board/evaluation.h"
#include "board/position.h"
#include "search/move_picker.h"
#include "search/search_context.h"
#include "search/search_stack.h"
#include "search/search_worker.h"
#include "selfplay/byte_order.h"
#include "selfplay/position_export.h"

namespace morrow::selfplay {

namespace {

// The picker of the root as the search makes it, on tables nothing has
// written to: it only reads them, so one worker serves every position.
class OrderWriter {
public:
    OrderWriter() : worker_(std::make_unique<MainSearchWorker>(context_)) {}

    // Replays the game in the worker's own position.
    std::uint64_t writeGame(const GameRecord& game, std::ostream& out) {
        std::uint64_t written = 0;
        replayGame(*worker_->position, game, [&](const MoveEntry& entry) {
            writeRecord(game, entry, out);
            ++written;
        });
        return written;
    }

private:
    void writeRecord(const GameRecord& game, const MoveEntry& entry, std::ostream& out) {
        Position& pos = *worker_->position;
        const bool defence = mustDefend(pos);
        // stack_ is shared by all positions, so it is set up again before each picker.
        initSearchStack(stack_);
        MovePicker picker(*worker_, 0, stack_.root(), defence);
        std::vector<std::uint16_t> before, quiet;
        // A zero move ends the loop. The stage is read after next() returns, so that it belongs to
        // the move just handed out; read before the call, it would put the first quiet move in the
        // wrong list.
        while (const Move m = picker.next(false))
            (picker.stage == PickQuiets ? quiet : before).push_back(static_cast<std::uint16_t>(moveSquare(m)));
        // An empty quiet list does not show whether the quiet stage was reached, so the picker's
        // final stage decides it.
        const bool reachedQuiets = picker.stage == PickQuiets || picker.stage == GenerateQuiets;
        const std::uint8_t flags =
            (defence ? kOrderDefence : 0) | (!defence && !reachedQuiets ? kOrderNoQuietStage : 0);
        // The mask keeps a class within 0 to 15, so it cannot be mistaken for kOrderNoClass, 0xFF.
        const std::uint8_t bestClass =
            entry.best == kNoSquare ? kOrderNoClass
                                    : static_cast<std::uint8_t>(cellClassOf(pos, entry.best, sideToMove(pos)) & 0xF);
        // The fixed part is 8 + 4 + 2 + 1 + 1 + 2 + 2 = 20 bytes, then two for each move: 3 moves
        // before the quiet stage and 10 in it make 46. A reader needs both counts to find the next
        // record.
        std::string bytes;
        appendLittleEndian(bytes, game.seed);
        appendLittleEndian(bytes, game.index);
        appendLittleEndian(bytes, static_cast<std::uint16_t>(pos.stoneCount));
        appendLittleEndian(bytes, flags);
        appendLittleEndian(bytes, bestClass);
        appendLittleEndian(bytes, static_cast<std::uint16_t>(before.size()));
        appendLittleEndian(bytes, static_cast<std::uint16_t>(quiet.size()));
        for (const std::uint16_t square : before) appendLittleEndian(bytes, square);
        for (const std::uint16_t square : quiet) appendLittleEndian(bytes, square);
        out << bytes;
    }

    // The worker is built from context_, so context_ must stay declared before worker_: members
    // are built in this order and destroyed in reverse.
    SearchContext context_;
    std::unique_ptr<MainSearchWorker> worker_;
    SearchStack stack_;
};

}  // namespace

int exportMoveOrders(const OrderExportSettings& settings, std::ostream& report) {
    OrderWriter writer;
    // The modulus must be at least 1, as it divides the game id. With 10, id 1230 is kept and id
    // 1234 is skipped.
    const std::uint32_t modulus = settings.gameIdModulus;
    return exportPositions(
        {"export-order", kOrderMagic, kOrderVersion, 0}, settings.gamesPaths, settings.outputPath,
        [modulus](const GameRecord& game) { return gameId(game.seed, game.index) % modulus == 0; },
        [&writer](const GameRecord& game, std::ostream& out) { return writer.writeGame(game, out); }, report);
}

}  // namespace morrow::selfplay
