/*
 * Turns a finished search into database records, each a key built from a move list plus a label,
 * value and depth. The searched position is keyed by the game's own moves, a root line by those
 * moves with its first move appended. Values are stored with the sign turned, while a line's label
 * keeps the sense of its score.
 */
#include "database/search_records.h"

#include <algorithm>
#include <cstdlib>

namespace morrow {

namespace {

bool isProven(Value score) { return std::abs(score) >= kValueProven; }

DatabaseRecord recordOf(std::span<const Move> moves, const Position& pos, const DatabaseResult& result) {
    DatabaseRecord record = buildKey(moves, static_cast<int>(pos.width), static_cast<int>(pos.height), pos.rule);
    writeResult(record, result);
    return record;
}

}  // namespace

std::uint8_t labelForScore(Value score) {
    if (score >= kValueProven) return kLabelWin;
    if (score <= -kValueProven) return kLabelLoss;
    return kLabelScore;
}

DatabaseResult searchedPositionResult(Value bestScore, int depth) {
    const Value stored = ~bestScore;
    return {labelForScore(stored), static_cast<std::int16_t>(stored), static_cast<std::uint16_t>(depth + 1)};
}

std::vector<DatabaseRecord> recordSearch(const Position& pos, std::span<const RootMove> rootMoves, unsigned multiPV,
                                         int lineIndex, int depth, Value low, Value high) {
    std::vector<DatabaseRecord> records;
    if (rootMoves.empty()) return records;
    // The moves of the game, and one slot for the root move of a line.
    std::vector<Move> moves(pos.moveHistory, pos.moveHistory + pos.stoneCount);

    const Value best = rootMoves.front().score;
    if (isProven(best) && low < best && best < high)
        records.push_back(recordOf(moves, pos, searchedPositionResult(best, depth)));

    // Added only after the searched position's record, whose key must cover the game's moves
    // alone; the loop overwrites this slot for each line.
    moves.push_back(kNoMove);
    const std::size_t lines = std::min<std::size_t>(multiPV, rootMoves.size());
    for (std::size_t i = 0; i < lines; ++i) {
        const bool reached = static_cast<int>(i) <= lineIndex;
        if (depth == 1 && !reached) continue;
        const RootMove& line = rootMoves[i];
        const Value score = reached ? line.score : line.previousScore;
        if (score <= low || score >= high) continue;
        moves.back() = line.pv.front();
        const int lineDepth = reached ? depth : depth - 1;
        // A line score of 150 is stored as -150; filterRootMoves negates proven values back.
        records.push_back(recordOf(moves, pos,
                                   {labelForScore(score), static_cast<std::int16_t>(-score),
                                    static_cast<std::uint16_t>(lineDepth)}));
    }
    return records;
}

}  // namespace morrow
