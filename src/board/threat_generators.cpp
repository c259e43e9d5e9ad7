#include "board/threat_generators.h"

#include <algorithm>
#include <bit>

#include "board/cell_class.h"
#include "board/forbidden_points.h"
#include "board/pattern_table.h"

namespace morrow {

namespace {

// Bits 25..30 of an entry: its group in the low two bits, its class above.
constexpr std::uint32_t classAndGroup(Move e) { return (e >> 25) & 0x3F; }
constexpr std::uint32_t classGroupTag(CellClass c, PatternGroup g) { return (static_cast<std::uint32_t>(c) << 2) | g; }

constexpr bool isFiveOrFour(Move e) {
    const std::uint32_t g = entryGroup(e);
    return g == GroupFive || g == GroupFour;
}

// Squares computed from key cells of items that were themselves moved onto a
// key cell can lie anywhere from far below 0 to far past the grid.
bool onBoard(const Position& pos, Square sq) { return sq >= 0 && isOnBoard(pos, sq); }

void emit(ScoredMove*& out, Move move) {
    out->move = move;
    ++out;
}

// Empty squares marked in the neighbourhood mask, x-major and y increasing,
// that pass keep(square); the centre on an empty board.
template <typename Keep>
ScoredMove* emitNeighbourhood(const Position& pos, Move colourBits, ScoredMove* out, Keep&& keep) {
    if (pos.stoneCount == 0) {
        emit(out, static_cast<Move>(makeSquare(pos.width / 2, pos.height / 2)) | colourBits);
        return out;
    }
    const PlyState& state = currentState(pos);
    for (std::uint32_t x = 0; x < pos.width; ++x) {
        std::uint32_t rows = (state.nearMask[x + kNearMaskOffset] >> kNearMaskOffset) & pos.emptyRows[x];
        for (; rows != 0; rows &= rows - 1) {
            const Square sq = makeSquare(static_cast<int>(x), std::countr_zero(rows));
            if (keep(sq)) emit(out, static_cast<Move>(sq) | colourBits);
        }
    }
    return out;
}

// The generators for one side to move M against the opponent N.
template <Color M>
struct Generators {
    static constexpr Color N = oppositeColor(M);
    static constexpr int m = sideIndex(M);
    static constexpr int n = sideIndex(N);
    static constexpr Move bitsM = makeMoveWord(0, M);
    static constexpr Move bitsN = makeMoveWord(0, N);

    static constexpr Move recoloured(Move e) { return (e & ~kColorBitsWall) | bitsM; }
    static constexpr Move bare(Move e) { return (e & kMoveSquareMask) | bitsM; }

    // Entries of side's list (with their classes) that pass keep(entry),
    // recoloured to the mover, each followed by its key squares when
    // withKeys is set.
    template <typename Keep>
    static ScoredMove* emitRecoloured(const Position& pos, int side, Keep&& keep, bool withKeys, Move extraBits,
                                      ScoredMove* out) {
        const ThreatList& list = currentState(pos).threats[side];
        for (std::uint64_t i = 0; i < list.count; ++i) {
            const Move e = entryWithClass(pos, list.entries[i], side);
            if (!keep(e)) continue;
            emit(out, recoloured(e) | extraBits);
            if (withKeys) out = expandKeySquares(recoloured(e), out);
        }
        return out;
    }
    static ScoredMove* emitTagged(const Position& pos, int side, std::uint32_t tag, bool withKeys, Move extraBits,
                                  ScoredMove* out) {
        return emitRecoloured(pos, side, [tag](Move e) { return classAndGroup(e) == tag; }, withKeys, extraBits, out);
    }
    static ScoredMove* emitClass(const Position& pos, int side, CellClass cls, bool withKeys, ScoredMove* out) {
        return emitRecoloured(pos, side, [cls](Move e) { return entryClass(e) == cls; }, withKeys, 0, out);
    }

    static ScoredMove* emitBareList(const ThreatList& list, bool onlyFivesAndFours, ScoredMove* out) {
        for (std::uint64_t i = 0; i < list.count; ++i)
            if (!onlyFivesAndFours || isFiveOrFour(list.entries[i])) emit(out, bare(list.entries[i]));
        return out;
    }

    static bool hasOwnThreeLine(const Position& pos, Square sq, int dir) {
        return infoGroup(patternInfo(pos.patternSlots[sq][dir], M)) == GroupThree;
    }

    // From t along direction dir, four squares each way: an opponent stone or
    // the edge ends the walk, own stones are passed over, and empty squares
    // where M has a three in that line are emitted.
    static ScoredMove* walkForThrees(const Position& pos, Square t, int dir, ScoredMove* out) {
        for (const int step : {kDirectionStep[dir], -kDirectionStep[dir]}) {
            Square sq = t;
            for (int j = 0; j < 4; ++j) {
                sq += step;
                if (!onBoard(pos, sq) || pos.boardCells[sq] == bitsN) break;
                if (pos.boardCells[sq] == 0 && hasOwnThreeLine(pos, sq, dir))
                    emit(out, static_cast<Move>(sq) | directionBits(dir) | bitsM);
            }
        }
        return out;
    }

    // Stage 6: the opponent can play a four-three. The answers are its
    // four-three squares with their key cells (A), then, if one of our own
    // fours sits on a completion square of its four, all our threats and all
    // nearby squares; otherwise our fours and fives followed by the squares
    // from which we could answer with a three along the lines through the
    // completion squares.
    static ScoredMove* answerFourThree(const Position& pos, ScoredMove* out) {
        const PlyState& state = currentState(pos);
        const ThreatList& listM = state.threats[m];
        ScoredMove* const answers = out;
        out = emitClass(pos, n, ClassFourThree, true, out);
        ScoredMove* const answersEnd = out;
        constexpr std::uint32_t fourThreeFour = classGroupTag(ClassFourThree, GroupFour);

        if (state.hasFour[m]) {
            for (const ScoredMove* a = answers; a != answersEnd; ++a) {
                // Our five or four on a completion square of its four.
                if (classAndGroup(a->move) == fourThreeFour && isRefutedFour(listM, a->move)) {
                    out = emitBareList(listM, false, out);
                    return emitNeighbourhood(pos, bitsM, out, [](Square) { return true; });
                }
            }
        }

        out = emitBareList(listM, true, out);
        for (const ScoredMove* a = answers; a != answersEnd; ++a) {
            if (classAndGroup(a->move) != fourThreeFour) continue;
            forEachKeySquare(a->move, [&](Square t) {
                if (!onBoard(pos, t)) return;
                for (int dir = 0; dir < kDirectionCount; ++dir) out = walkForThrees(pos, t, dir, out);
            });
        }
        return out;
    }

    static ScoredMove* forcing(const Position& pos, ScoredMove* out) {
        const PlyState& state = currentState(pos);
        const std::uint16_t* cntM = state.classCount[m];
        const std::uint16_t* cntN = state.classCount[n];
        const ThreatList& listM = state.threats[m];
        ScoredMove* const begin = out;

        if (cntM[ClassFive] > 0) {
            out = emitTagged(pos, m, classGroupTag(ClassFive, GroupFive), false, kUrgentBit, out);
            if (out != begin) return out;
        }
        // A five is blocked on its square, and under caro also from the key
        // squares where a stone would block it at both ends (the other
        // rules' fives have none).
        if (cntN[ClassFive] > 0) {
            out = emitTagged(pos, n, classGroupTag(ClassFive, GroupFive), true, kUrgentBit, out);
            if (out != begin) return out;
        }
        if (cntM[ClassWinningFour] > 0) {
            out = emitTagged(pos, m, classGroupTag(ClassWinningFour, GroupFour), cntM[ClassWinningFour] == 1, 0, out);
            if (out != begin) return out;
        }
        // Under caro one stone off the winning fours' squares can spoil
        // several of them.
        if (cntN[ClassWinningFour] > 0) {
            const bool withKeys = cntN[ClassWinningFour] == 1 || pos.rule == Rule::Caro;
            out = emitTagged(pos, n, classGroupTag(ClassWinningFour, GroupFour), withKeys, 0, out);
            out = emitBareList(listM, true, out);
            if (out != begin) return out;
        }
        if (cntM[ClassFourThree] > 0) {
            out = emitClass(pos, m, ClassFourThree, cntM[ClassFourThree] == 1, out);
            if (out != begin) return out;
        }
        if (cntN[ClassFourThree] > 0) {
            out = answerFourThree(pos, out);
            if (out != begin) return out;
        }
        if (cntM[ClassDoubleThree] > 0) {
            out = emitClass(pos, m, ClassDoubleThree, cntM[ClassDoubleThree] == 1, out);
            if (out != begin) return out;
        }
        if (state.hasFour[m] == 0 && cntN[ClassDoubleThree] > 0) {
            out = emitClass(pos, n, ClassDoubleThree, true, out);
            out = emitBareList(listM, false, out);
            return emitNeighbourhood(pos, bitsM, out, [&pos](Square sq) {
                for (int dir = 0; dir < kDirectionCount; ++dir)
                    if (hasOwnThreeLine(pos, sq, dir)) return true;
                return false;
            });
        }
        return out;
    }

    static ScoredMove* attacks(const Position& pos, ScoredMove* out) {
        const PlyState& state = currentState(pos);
        const std::uint16_t* cntM = state.classCount[m];
        const ThreatList& listM = state.threats[m];
        const auto emitIf = [&](auto&& keep) {
            for (std::uint64_t i = 0; i < listM.count; ++i) {
                const Move e = entryWithClass(pos, listM.entries[i], m);
                if (keep(e)) emit(out, e);
            }
            return out;
        };

        if (cntM[ClassFive] > 0)
            return emitIf([](Move e) { return classAndGroup(e) == classGroupTag(ClassFive, GroupFive); });
        if (cntM[ClassWinningFour] > 0) return emitIf([](Move e) { return entryClass(e) == ClassWinningFour; });
        if (cntM[ClassFourThree] > 0) {
            for (std::uint64_t i = 0; i < listM.count; ++i) {
                const Move e = entryWithClass(pos, listM.entries[i], m);
                if (classAndGroup(e) == classGroupTag(ClassFourThree, GroupFour) && !isRefutedFour(state.threats[n], e))
                    return emitIf([](Move f) { return entryClass(f) == ClassFourThree; });
            }
        }
        return emitIf([](Move) { return true; });
    }

    static ScoredMove* quiet(const Position& pos, ScoredMove* out) {
        return emitNeighbourhood(pos, bitsM, out, [&pos](Square sq) { return (cellClassOf(pos, sq, M) & 0xF) <= ClassThreeCombo; });
    }
};

// Renju's black may not play on its forbidden points: they leave every list
// generated for it. Out of line, so that the other rules' generation, which
// never comes here, stays a plain jump to the generator.
template <Color M, ScoredMove* (*generate)(const Position&, ScoredMove*)>
[[gnu::noinline]] ScoredMove* generateUnderRenju(const Position& pos, ScoredMove* out) {
    ScoredMove* const end = generate(pos, out);
    if (currentState(pos).classCount[sideIndex(M)][ClassForbidden] == 0) return end;
    return std::remove_if(out, end, [&pos](const ScoredMove& item) {
        const Square sq = moveSquare(item.move);
        return onBoard(pos, sq) && isForbiddenPoint(pos, sq, M);
    });
}

// The moves of a generator that the mover may play.
template <Color M, ScoredMove* (*generate)(const Position&, ScoredMove*)>
ScoredMove* generatePlayable(const Position& pos, ScoredMove* out) {
    if (pos.rule == Rule::Renju) return generateUnderRenju<M, generate>(pos, out);
    return generate(pos, out);
}

}  // namespace

bool hasFiveOrFourOn(const ThreatList& list, Square sq) {
    for (std::uint64_t i = 0; i < list.count; ++i)
        if (moveSquare(list.entries[i]) == sq && isFiveOrFour(list.entries[i])) return true;
    return false;
}

bool isRefutedFour(const ThreatList& opponentList, Move fourEntry) {
    bool found = false;
    forEachKeySquare(fourEntry, [&](Square t) { found = found || hasFiveOrFourOn(opponentList, t); });
    return found;
}

ScoredMove* expandKeySquares(Move item, ScoredMove* out) {
    for (std::uint32_t mask = entryKeyCells(item); mask != 0; mask &= mask - 1)
        emit(out, (item & ~kMoveSquareMask) | static_cast<Move>(keySquare(item, std::countr_zero(mask))));
    return out;
}

template <Color Mover>
ScoredMove* genForcing(const Position& pos, ScoredMove* out) {
    return generatePlayable<Mover, Generators<Mover>::forcing>(pos, out);
}
template <Color Mover>
ScoredMove* genAttacks(const Position& pos, ScoredMove* out) {
    return generatePlayable<Mover, Generators<Mover>::attacks>(pos, out);
}
template <Color Mover>
ScoredMove* genQuiet(const Position& pos, ScoredMove* out) {
    return generatePlayable<Mover, Generators<Mover>::quiet>(pos, out);
}

template ScoredMove* genForcing<Color::X>(const Position&, ScoredMove*);
template ScoredMove* genForcing<Color::O>(const Position&, ScoredMove*);
template ScoredMove* genAttacks<Color::X>(const Position&, ScoredMove*);
template ScoredMove* genAttacks<Color::O>(const Position&, ScoredMove*);
template ScoredMove* genQuiet<Color::X>(const Position&, ScoredMove*);
template ScoredMove* genQuiet<Color::O>(const Position&, ScoredMove*);

ScoredMove* genForcing(const Position& pos, ScoredMove* out) {
    return pos.xToMove ? genForcing<Color::X>(pos, out) : genForcing<Color::O>(pos, out);
}
ScoredMove* genAttacks(const Position& pos, ScoredMove* out) {
    return pos.xToMove ? genAttacks<Color::X>(pos, out) : genAttacks<Color::O>(pos, out);
}
ScoredMove* genQuiet(const Position& pos, ScoredMove* out) {
    return pos.xToMove ? genQuiet<Color::X>(pos, out) : genQuiet<Color::O>(pos, out);
}

}  // namespace morrow
