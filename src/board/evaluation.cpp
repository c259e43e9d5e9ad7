#include "board/evaluation.h"

#include <algorithm>
#include <cstdint>

#include "board/cell_class.h"
#include "board/evaluation_weights.h"
#include "board/forbidden_points.h"
#include "board/pattern_table.h"
#include "board/threat_generators.h"

namespace morrow {

namespace {

// The opponent's result after our forced reply, seen from our side: its win in
// n plies is our loss in n + 1, its loss in n plies our win in n + 1.
int oneReplyLonger(int r) { return r > 0 ? -r - 1 : r < 0 ? -r + 1 : 0; }

// The better of two results for the side they are seen from: the quicker
// win, else no result, else the slower loss.
int betterResult(int a, int b) {
    if (a > 0 || b > 0) return a > 0 && (b <= 0 || a < b) ? a : b;
    if (a == 0 || b == 0) return 0;
    return std::min(a, b);
}

// Calls f(square) for the square of an entry and each of its key squares.
template <typename F>
void forEntryAndKeySquares(Move e, F&& f) {
    f(moveSquare(e));
    forEachKeySquare(e, f);
}

template <Color M>
int quickResultFor(Position& pos) {
    constexpr Color N = oppositeColor(M);
    constexpr int m = sideIndex(M);
    constexpr int n = sideIndex(N);
    // The state stays where it is while replies are made and taken back above it.
    const PlyState& state = currentState(pos);
    const std::uint16_t* cntM = state.classCount[m];
    const std::uint16_t* cntN = state.classCount[n];
    const ThreatList& listM = state.threats[m];
    const ThreatList& listN = state.threats[n];

    const auto replyOn = [&](Square sq) {
        makeMove(pos, makeMoveWord(sq, M));
        const int r = quickResultFor<N>(pos);
        undoMove(pos, sq);
        return r;
    };

    if (cntM[ClassHasFive] > 0) return 1;
    if (cntN[ClassHasFive] > 0) return -1;
    if (cntM[ClassFive] > 0) return 2;
    // Under caro a stone on the free end of a five already blocked at the
    // other stops it as well as one on its square, and may stop two fives at
    // once: the replies are the squares that stop every five, taken from
    // the first five's square and blocking ends.
    if (pos.rule == Rule::Caro && cntN[ClassFive] > 0) {
        const auto isFive = [&](Move e) { return entryClass(e) == ClassFive && entryGroup(e) == GroupFive; };
        const auto stopsEveryFive = [&](Square sq) {
            for (std::uint64_t i = 0; i < listN.count; ++i) {
                const Move e = entryWithClass(pos, listN.entries[i], n);
                if (!isFive(e)) continue;
                bool stops = false;
                forEntryAndKeySquares(e, [&](Square t) { stops = stops || t == sq; });
                if (!stops) return false;
            }
            return true;
        };
        for (std::uint64_t i = 0; i < listN.count; ++i) {
            const Move e = entryWithClass(pos, listN.entries[i], n);
            if (!isFive(e)) continue;
            int result = -3;
            bool first = true;
            forEntryAndKeySquares(e, [&](Square sq) {
                if (!stopsEveryFive(sq)) return;
                const int r = oneReplyLonger(replyOn(sq));
                result = first ? r : betterResult(result, r);
                first = false;
            });
            return result;
        }
    }
    if (cntN[ClassFive] >= 2) return -3;
    if (cntN[ClassFive] == 1) {
        for (std::uint64_t i = 0; i < listN.count; ++i) {
            const Move e = entryWithClass(pos, listN.entries[i], n);
            if (entryClass(e) != ClassFive || entryGroup(e) != GroupFive) continue;
            // Renju's black cannot block on a forbidden point.
            if (isForbiddenPoint(pos, moveSquare(e), M)) return -3;
            return oneReplyLonger(replyOn(moveSquare(e)));
        }
    }
    if (cntM[ClassWinningFour] > 0) return 4;
    if (cntN[ClassWinningFour] >= 2 && state.hasFour[m] == 0) {
        // Under caro a winning four may also be spoiled from its key squares.
        const bool keysToo = pos.rule == Rule::Caro;
        int result = -5;
        for (std::uint64_t i = 0; i < listN.count; ++i) {
            const Move e = entryWithClass(pos, listN.entries[i], n);
            if (entryClass(e) != ClassWinningFour || isForbiddenPoint(pos, moveSquare(e), M)) continue;
            bool held = false;
            const auto tryReply = [&](Square sq) {
                if (held) return;
                const int r = replyOn(sq);
                if (r <= 0)
                    held = true;
                else
                    result = std::min(result, -r - 1);
            };
            if (keysToo)
                forEntryAndKeySquares(e, tryReply);
            else
                tryReply(moveSquare(e));
            if (held) return 0;
        }
        return result;
    }
    if (cntM[ClassFourThree] > 0) {
        if (state.hasFour[n] == 0) return 6;
        for (std::uint64_t i = 0; i < listM.count; ++i) {
            const Move e = entryWithClass(pos, listM.entries[i], m);
            if (entryClass(e) == ClassFourThree && entryGroup(e) == GroupFour && isRefutedFour(listN, e)) return 0;
        }
        return 6;
    }
    if (cntM[ClassDoubleThree] > 0 && state.hasFour[n] == 0) return 6;
    return 0;
}

}  // namespace

namespace {

// The network's values stay clear of the static cut-offs' bound, as the
// hand-written evaluation's do.
constexpr Value kNetworkValueLimit = 9000;

// The network's value for the side to move, less the search's bias (which
// is X's, in the hand-written evaluation's units).
Value networkEvaluation(const Position& pos, const NetworkWeights& network) {
    const Value v = networkValue(network, currentState(pos).pooled, pos.xToMove != 0,
                                 static_cast<int>(pos.width * pos.height));
    const Value bias = kValueScale * pos.evaluationBias / kEvaluationDivisor;
    return std::clamp(pos.xToMove ? v - bias : v + bias, -kNetworkValueLimit, kNetworkValueLimit);
}

}  // namespace

Value evaluate(const Position& pos) {
    if (pos.network) return networkEvaluation(pos, *pos.network);
    const PlyState& state = currentState(pos);
    const int m = moverSide(pos);
    const std::uint16_t* cntM = state.classCount[m] + kFirstWeightedClass;
    const std::uint16_t* cntN = state.classCount[m ^ 1] + kFirstWeightedClass;
    // Counters never exceed the 400 squares of a board: as signed 16-bit
    // products the two sums compile to 8-lane multiply-adds.
    std::int32_t mine = 0, theirs = 0;
    for (int c = 0; c < kWeightedClasses; ++c) {
        mine += kMoverWeight[c] * static_cast<std::int16_t>(cntM[c]);
        theirs += kOtherWeight[c] * static_cast<std::int16_t>(cntN[c]);
    }
    const std::int32_t raw = mine - theirs;
    const std::int32_t forX = (pos.xToMove ? raw : -raw) + state.evalSum - pos.evaluationBias;
    const Value v = kValueScale * forX / kEvaluationDivisor;
    return pos.xToMove ? v : -v;
}

int quickResult(Position& pos) { return pos.xToMove ? quickResultFor<Color::X>(pos) : quickResultFor<Color::O>(pos); }

Value evaluateWithQuickTest(Position& pos) {
    const int q = quickResult(pos);
    if (q > 0) return kValueInfinite - q;
    if (q < 0) return -q - kValueInfinite;
    return evaluate(pos);
}

namespace {

// Whether the threats of side m's opponent outrank m's own.
bool sideMustDefend(const Position& pos, int m) {
    const PlyState& state = currentState(pos);
    const std::uint16_t* cntM = state.classCount[m];
    const std::uint16_t* cntN = state.classCount[m ^ 1];
    for (int c = ClassHasFive; c >= ClassFourThree; --c)
        if (cntM[c] > 0 || cntN[c] > 0) return cntN[c] > 0 && cntM[c] == 0;
    return cntN[ClassDoubleThree] > 0 && cntM[ClassDoubleThree] == 0 && state.hasFour[m] == 0;
}

}  // namespace

bool mustDefend(const Position& pos) { return sideMustDefend(pos, moverSide(pos)); }

bool opponentMustDefend(const Position& pos) { return sideMustDefend(pos, moverSide(pos) ^ 1); }

}  // namespace morrow
