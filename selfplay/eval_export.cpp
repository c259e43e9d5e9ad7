/*
 * Replays each recorded game on one reused board and writes a small fixed-size record for each
 * move entry, holding the static value and the quiet flag of the position before the move. The
 * shared exporter supplies the header, reads the games and stores the total of the counts that
 * writeGame returns.
 */
#include "selfplay/eval_export.h"

#include <memory>
#include <ostream>

#include "board/evaluation.h"
#include "board/position.h"
#include "selfplay/byte_order.h"
#include "selfplay/position_export.h"

namespace morrow::selfplay {

int exportEvaluations(const EvalExportSettings& settings, std::ostream& report) {
    const auto board = std::make_unique<Position>();
    // Each position before a move entry is evaluated as a fresh search would
    // see it before centring its bias.
    auto writeGame = [&](const GameRecord& game, std::ostream& out) {
        std::uint64_t written = 0;
        replayGame(*board, game, [&](const MoveEntry&) {
            Position& pos = *board;
            const bool quiet = quickResult(pos) == 0 && !mustDefend(pos);
            std::string bytes;
            appendLittleEndian(bytes, static_cast<std::int32_t>(evaluate(pos)));
            // With the value these fields make 4 + 1 + 1 + 2 = 8 bytes, which must stay equal to
            // kEvalRecordBytes, the size the header announces.
            appendLittleEndian(bytes, quiet ? kEvalQuiet : std::uint8_t{0});
            appendLittleEndian(bytes, std::uint8_t{0});
            appendLittleEndian(bytes, std::uint16_t{0});
            out << bytes;
            ++written;
        });
        return written;
    };
    return exportPositions({"export-eval", kEvalMagic, kEvalVersion, kEvalRecordBytes}, settings.gamesPaths,
                           settings.outputPath, [](const GameRecord&) { return true; }, writeGame, report);
}

}  // namespace morrow::selfplay
