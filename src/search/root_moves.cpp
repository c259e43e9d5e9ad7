#include "search/root_moves.h"

#include <algorithm>
#include <bitset>

#include "board/evaluation.h"
#include "board/forbidden_points.h"
#include "board/threat_generators.h"
#include "search/move_picker.h"

namespace morrow {

namespace {

// Every empty square the side to move may play, x-major.
ScoredMove* emitPlayableSquares(const Position& pos, ScoredMove* out) {
    const Color mover = sideToMove(pos);
    for (std::uint32_t x = 0; x < pos.width; ++x)
        for (std::uint32_t y = 0; y < pos.height; ++y) {
            const Square sq = makeSquare(static_cast<int>(x), static_cast<int>(y));
            if (isEmptySquare(pos, sq) && !isForbiddenPoint(pos, sq, mover)) (out++)->move = makeMoveWord(sq, mover);
        }
    return out;
}

// The quiet moves best policy first, so that the first search of the root,
// whose first move is the first candidate, starts from the best of them.
void orderByPolicy(const Position& pos, ScoredMove* begin, ScoredMove* end) {
    scorePolicy(pos, begin, static_cast<int>(end - begin));
    std::stable_sort(begin, end, [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });
}

// Whole-board candidate list, big enough for the largest forcing answer.
std::vector<ScoredMove> generatedMoves(const Position& pos) {
    std::vector<ScoredMove> buffer(kMaxForcingMoves);
    const PlyState& state = currentState(pos);
    ScoredMove* end = buffer.data();
    if (state.classCount[0][ClassHasFive] == 0 && state.classCount[1][ClassHasFive] == 0) {
        if (mustDefend(pos)) {
            end = genForcing(pos, end);
        } else {
            end = genAttacks(pos, end);
            if (!threatCutoff(pos)) {
                ScoredMove* const quiet = end;
                end = genQuiet(pos, end);
                if (pos.policyNetwork) orderByPolicy(pos, quiet, end);
            }
        }
        // Renju's black may find every move offered forbidden (a five of
        // white's to stop on a forbidden point): lost or not, it still plays,
        // a quiet move or else any square it may take.
        if (end == buffer.data() && state.classCount[moverSide(pos)][ClassForbidden] != 0) {
            end = genQuiet(pos, end);
            if (end == buffer.data()) end = emitPlayableSquares(pos, end);
        }
    }
    buffer.resize(static_cast<std::size_t>(end - buffer.data()));
    return buffer;
}

}  // namespace

std::vector<Move> rootCandidates(const Position& pos) {
    std::vector<Move> candidates;
    // One bit per square: a square offered as both an attack and a quiet move keeps its earlier
    // place among the attacks.
    std::bitset<kGridStride * kGridStride> seen;
    for (const ScoredMove& item : generatedMoves(pos)) {
        const Square sq = moveSquare(item.move);
        if (seen.test(static_cast<std::size_t>(sq))) continue;
        seen.set(static_cast<std::size_t>(sq));
        candidates.push_back(item.move);
    }
    return candidates;
}

std::vector<RootMove> buildRootMoves(Position& pos, const SearchLimits& limits, const RootMoveFilter& filter) {
    std::vector<RootMove> rootMoves;
    for (const Move move : rootCandidates(pos)) {
        const Square sq = moveSquare(move);
        if (std::ranges::find(limits.excludedSquares, sq) != limits.excludedSquares.end()) continue;
        if (!limits.searchMoves.empty() &&
            std::ranges::none_of(limits.searchMoves, [move](Move m) { return sameMove(m, move); }))
            continue;
        rootMoves.emplace_back(move);
    }
    // An empty std::function tests false, and calling one would throw, so the filter is tested
    // first.
    if (filter && !rootMoves.empty() && quickResult(pos) == 0) filter(pos, rootMoves);
    return rootMoves;
}

bool extractPonderMove(RootMove& rootMove, Position& pos, TranspositionTable& table) {
    const Move move = rootMove.pv.front();
    if ((move & kPlainMoveMask) == 0) return false;
    makeMove(pos, move);
    const TTProbe probe = table.probe(positionKey(pos));
    if (probe.found) {
        const Move reply = probe.entry.move;
        const std::vector<Move> candidates = rootCandidates(pos);
        if ((reply & kPlainMoveMask) != 0 &&
            std::ranges::any_of(candidates, [reply](Move m) { return sameMove(m, reply); }))
            rootMove.pv.push_back(reply);
    }
    undoMove(pos, moveSquare(move));
    return rootMove.pv.size() > 1;
}

}  // namespace morrow
