/*
 * Probes the database once per candidate, with the canonical key of the game plus that candidate,
 * and keeps the hits in candidate order.
 */
#include "database/candidate_results.h"

namespace morrow {

std::vector<CandidateResult> storedCandidateResults(const PositionDatabase& database, std::span<const Move> moves,
                                                    std::span<const Move> candidates, int width, int height,
                                                    Rule rule) {
    std::vector<CandidateResult> results;
    // The candidate adds a stone: 32766 moves would need a key of 3 + 2 * 32767 = 65537 bytes, too
    // long for its u16 length.
    if (moves.size() >= kMaxKeyStones) return results;
    // The moves and one slot for the candidate.
    std::vector<Move> position(moves.begin(), moves.end());
    position.push_back(kNoMove);
    for (const Move candidate : candidates) {
        position.back() = candidate;
        const DatabaseResult result = database.findRecord(buildKey(position, width, height, rule));
        if (result.depth != 0) results.push_back({moveSquare(candidate), result});
    }
    return results;
}

}  // namespace morrow
