#include "search/move_picker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "board/cell_class.h"
#include "board/forbidden_points.h"
#include "search/move_ordering.h"
#include "search/search_parameters.h"
#include "search/search_worker.h"

namespace morrow {

namespace {

Move moverColorBits(const Position& pos) { return sideToMove(pos) == Color::X ? kColorBitsX : kColorBitsO; }

// Stands in for a missing pair row, so that scoring needs no branch per term.
constexpr std::int16_t kEmptyPairRow[kOrderingTableSize] = {};

const std::int16_t* pairRowOr(const SearchStackEntry& entry) { return entry.pairRow ? entry.pairRow : kEmptyPairRow; }

// Units per logit as a multiplier of an integer policy score, 32 bits below
// the point. It is held below 2^30 (a unit per score step and more stands
// only for a policy head of absurd weights), so that a score's product fits
// 63 bits and its units 30 bits.
std::int64_t policyFixedPoint(const NetworkWeights& weights, int unitsPerLogit) {
    const double perScore = unitsPerLogit * 4294967296.0 /
                            (static_cast<double>(weights.quantum) * static_cast<double>(weights.policyQuantum));
    return std::llround(std::min(perScore, 1073741823.0));
}

// Without a table move the hash stage has to be skipped, since next() would return 0 there and end
// the node at once.
int startStage(bool haveTableMove, bool defenceMode) {
    if (defenceMode) return haveTableMove ? DefenceHashMove : GenerateDefences;
    return haveTableMove ? HashMove : GenerateThreats;
}

}  // namespace

bool isPlayableMove(const Position& pos, Move m) {
    return moveColorBits(m) == moverColorBits(pos) && isOnBoard(pos, moveSquare(m)) &&
           isEmptySquare(pos, moveSquare(m)) && !isForbiddenPoint(pos, moveSquare(m), moveColor(m));
}

bool threatCutoff(const Position& pos) {
    const PlyState& state = currentState(pos);
    const int mover = moverSide(pos);
    const std::uint16_t* own = state.classCount[mover];
    const std::uint16_t* theirs = state.classCount[mover ^ 1];
    for (int c = ClassHasFive; c >= ClassWinningFour; --c) {
        if (theirs[c] > 0) return true;
        if (own[c] > 0) return false;
    }
    return false;
}

MovePicker::MovePicker(SearchWorker& searchWorker, Move tableMove, SearchStackEntry* entry, bool defenceMode)
    : worker(searchWorker),
      pos(*searchWorker.position),
      ss(entry),
      replyMove(searchWorker.replyMoves[orderingIndex((entry - 1)->currentMove)]),
      ttMove(isPlayableMove(pos, tableMove) ? tableMove : 0),
      killer(entry->killer),
      policy(pos.policyNetwork),
      stage(startStage(ttMove != 0, defenceMode)) {}

MovePicker::MovePicker(SearchWorker& searchWorker, Move tableMove, SearchStackEntry* entry)
    : worker(searchWorker),
      pos(*searchWorker.position),
      ss(entry),
      ttMove(isPlayableMove(pos, tableMove) ? tableMove : 0),
      policy(nullptr),
      stage(startStage(ttMove != 0, true)) {}

bool MovePicker::markSeen(Move m) {
    const Square sq = moveSquare(m);
    std::uint32_t& row = seenRows[squareX(sq)];
    // Square (3, 5) is the bit of value 32 in word 3; colour plays no part.
    const std::uint32_t bit = std::uint32_t{1} << squareY(sq);
    const bool seen = row & bit;
    row |= bit;
    return seen;
}

void MovePicker::clearSeen() {
    std::memset(seenRows, 0, sizeof seenRows);
    // The hash stage has already returned this move, so the generated copy must be passed over.
    if (ttMove) markSeen(ttMove);
}

int copyGeneratedList(const ScoredMove* begin, const ScoredMove* end, ScoredMove* list) {
    // Repeats in a list that fits are copied too; pickBest drops them later through markSeen.
    if (end - begin <= kPickerListCapacity) {
        std::memcpy(list, begin, sizeof(ScoredMove) * static_cast<std::size_t>(end - begin));
        return static_cast<int>(end - begin);
    }
    std::uint32_t kept[kMaxBoardSize] = {};
    int count = 0;
    for (const ScoredMove* item = begin; item != end; ++item) {
        const Square sq = moveSquare(item->move);
        const std::uint32_t bit = std::uint32_t{1} << squareY(sq);
        if (kept[squareX(sq)] & bit) continue;
        kept[squareX(sq)] |= bit;
        list[count++] = *item;
    }
    return count;
}

// What the moves of the list are ordered by: the worker's history, the pair
// rows of the moves 1, 2, 4 and 6 plies before (the last at half weight) and
// the square's positional bonus.
struct OrderingScores {
    const std::int16_t* history;
    const std::int32_t* squareBonus;
    const std::int16_t* rows[4];

    OrderingScores(const SearchWorker& worker, const Position& pos, const SearchStackEntry* ss)
        : history(worker.history),
          squareBonus(pos.squareBonus),
          rows{pairRowOr(ss[-1]), pairRowOr(ss[-2]), pairRowOr(ss[-4]), pairRowOr(ss[-6])} {}

    int of(Move m) const {
        const int i = orderingIndex(m);
        return history[i] + squareBonus[moveSquare(m)] + rows[0][i] + rows[1][i] + rows[2][i] + rows[3][i] / 2;
    }
};

void MovePicker::scoreList() {
    const OrderingScores scores(worker, pos, ss);
    for (int k = current; k < end; ++k) list[k].score = scores.of(list[k].move);
}

// The quiet moves' scores with the policy's: scoreList's plus
// kPolicyOrderingWeight per logit of the move's policy.
void MovePicker::scoreQuietsByPolicy() {
    scorePolicy(pos, list + current, end - current);
    const OrderingScores scores(worker, pos, ss);
    const std::int64_t weight = policyFixedPoint(*policy, kPolicyOrderingWeight);
    for (int k = current; k < end; ++k)
        list[k].score = scores.of(list[k].move) + static_cast<std::int32_t>((list[k].score * weight) >> 32);
}

// Best first: the first entry of the highest score wins; the entry at the
// current position takes the winner's slot. Squares already handed out or
// marked are passed over.
Move MovePicker::pickBest() {
    // Each pass selects one winner rather than sorting the list, so a node that cuts off early
    // never pays for ordering the rest.
    while (current < end) {
        int best = current;
        for (int k = current + 1; k < end; ++k)
            if (list[k].score > list[best].score) best = k;
        const Move winner = list[best].move;
        list[best] = list[current];
        ++current;
        if (!markSeen(winner)) return winner;
    }
    return 0;
}

// Killer and reply: handed out when playable here and not yet seen. The
// square stays marked even when it is occupied or forbidden. Inline: next()
// asks it at nearly every node.
inline Move MovePicker::takeRemembered(Move m) {
    // Must precede markSeen, which uses the coordinates as array index and shift count.
    if (moveColorBits(m) != moverColorBits(pos) || !isOnBoard(pos, moveSquare(m))) return 0;
    if (markSeen(m) || !isEmptySquare(pos, moveSquare(m))) return 0;
    if (isForbiddenPoint(pos, moveSquare(m), moveColor(m))) return 0;
    return m;
}

Move MovePicker::next(bool skipQuietMoves) {
    switch (stage) {
        case HashMove:
            stage = GenerateThreats;
            return ttMove;

        case GenerateThreats: {
            clearSeen();
            const ThreatList& own = currentState(pos).threats[moverSide(pos)];
            if (own.count <= static_cast<std::uint64_t>(kPickerListCapacity)) {
                current = 0;
                end = static_cast<int>(genAttacks(pos, list) - list);
            } else {
                ScoredMove* items = worker.generatorScratch;
                current = 0;
                end = copyGeneratedList(items, genAttacks(pos, items), list);
            }
            scoreList();
            stage = PickThreats;
        }
            [[fallthrough]];
        case PickThreats:
            if (const Move m = pickBest()) return m;
            if (threatCutoff(pos)) return 0;
            stage = Killer;
            [[fallthrough]];

        case Killer:
            stage = Reply;
            if (killer)
                if (const Move m = takeRemembered(killer)) return m;
            [[fallthrough]];

        case Reply:
            stage = GenerateQuiets;
            if (replyMove)
                if (const Move m = takeRemembered(replyMove)) return m;
            [[fallthrough]];

        case GenerateQuiets:
            if (skipQuietMoves) return 0;
            current = 0;
            end = static_cast<int>(genQuiet(pos, list) - list);
            policy ? scoreQuietsByPolicy() : scoreList();
            stage = PickQuiets;
            [[fallthrough]];

        case PickQuiets:
            if (skipQuietMoves) return 0;
            return pickBest();

        case DefenceHashMove:
            stage = GenerateDefences;
            return ttMove;

        case GenerateDefences: {
            clearSeen();
            const PlyState& state = currentState(pos);
            if (state.classCount[0][ClassHasFive] == 0 && state.classCount[1][ClassHasFive] == 0) {
                ScoredMove* items = worker.generatorScratch;
                end = copyGeneratedList(items, genForcing(pos, items), list);
            } else {
                end = 0;
            }
            current = 0;
            scoreList();
            stage = PickDefences;
        }
            [[fallthrough]];
        case PickDefences: return pickBest();
    }
    return 0;
}

}  // namespace morrow
