#include "board/forbidden_points.h"

#include <bit>
#include <cstring>

#include "board/cell_class.h"
#include "board/pattern_table.h"

namespace morrow {

namespace {

// What a code adds to a tally of one colour's four codes: fours in bits
// 0..3, threes in bits 4..7, and in bits 8..11 the codes that settle the
// square without the check (a five wins whatever else it makes; an overline
// or two fours in one line are forbidden by the class table already).
constexpr std::uint32_t kFourTally = 0x001, kThreeTally = 0x010, kSettledTally = 0x100;
constexpr std::uint32_t codeTally(int code) {
    switch (code) {
        case Four:
        case FourWithThree:
        case OpenFour: return kFourTally;
        case SplitOpenThree:
        case OpenThree: return kThreeTally;
        case ForbiddenOverline:
        case ForbiddenDoubleFour:
        case Five:
        case ExistingFive: return kSettledTally;
        default: return 0;
    }
}
constexpr auto kCodeTallies = [] {
    std::array<std::uint32_t, 16> tallies{};
    for (int code = 0; code < 16; ++code) tallies[code] = codeTally(code);
    return tallies;
}();

struct Tally {
    int fours;
    int threes;
    bool settled;
};

// The tally of a class-table index (four code nibbles, direction 0 lowest).
Tally tallyOf(std::uint32_t index) {
    std::uint32_t sum = 0;
    for (int d = 0; d < kDirectionCount; ++d) sum += kCodeTallies[(index >> (4 * d)) & 15];
    return {static_cast<int>(sum & 15), static_cast<int>((sum >> 4) & 15), (sum >> 8) != 0};
}

bool isCandidate(const Tally& t) { return !t.settled && (t.fours >= 2 || t.threes >= 2); }

bool isThreeCode(int code) { return code == SplitOpenThree || code == OpenThree; }

// Renju work on one position: black's colour and side, and stones put into
// the line codes (and taken out again) to look at lines as they would be.
class ForbiddenCheck {
public:
    explicit ForbiddenCheck(Position& pos)
        : pos_(pos), black_(moveColor(pos.blackColor)), side_(sideIndex(black_)) {}

    int side() const { return side_; }

    // Black's class-table index of a square: its half of the index word.
    std::uint32_t indexOf(Square sq) const { return (pos_.classIndex[sq] >> (16 * side_)) & 0xFFFF; }

    // The class of a candidate, whose codes are those of its slots.
    CellClass classOfCandidate(Square sq) {
        const std::uint32_t index = indexOf(sq);
        const Tally tally = tallyOf(index);
        if (tally.fours >= 2) return ClassForbidden;
        unsigned real = 0;
        if (realThrees(sq, index, &real) >= 2) return ClassForbidden;
        // A three that is not real counts as a closed three.
        std::uint32_t reduced = index;
        for (int d = 0; d < kDirectionCount; ++d)
            if (isThreeCode((index >> (4 * d)) & 15) && !(real >> d & 1))
                reduced = (reduced & ~(15u << (4 * d))) | (std::uint32_t{ClosedThree} << (4 * d));
        return lookupCellClass(reduced);
    }

private:
    Window windowAt(Square sq, int d) const {
        const LineRef ref = pos_.squareLines[sq][d];
        return static_cast<Window>(pos_.lines[ref.line].code >> (2 * ref.position)) & kWindowMask;
    }

    void putStone(Square sq) {
        for (int d = 0; d < kDirectionCount; ++d) {
            const LineRef ref = pos_.squareLines[sq][d];
            pos_.lines[ref.line].code |= static_cast<std::uint64_t>(black_) << (2 * (ref.position + kWindowCentre));
        }
    }
    void liftStone(Square sq) {
        for (int d = 0; d < kDirectionCount; ++d) {
            const LineRef ref = pos_.squareLines[sq][d];
            pos_.lines[ref.line].code &= ~(std::uint64_t{3} << (2 * (ref.position + kWindowCentre)));
        }
    }

    // Black's index of an empty square from the lines as they are now.
    std::uint32_t lookedUpIndex(Square sq) const {
        std::uint32_t index = 0;
        for (int d = 0; d < kDirectionCount; ++d)
            index |= std::uint32_t{lookupPattern(*pos_.patternTables, windowAt(sq, d)).code[side_]} << (4 * d);
        return index;
    }

    // Whether black on the empty square would be forbidden, with the lines as
    // they are now (stones put in by the check included).
    bool isForbidden(Square sq) {
        const std::uint32_t index = lookedUpIndex(sq);
        const CellClass byCodes = lookupCellClass(index);
        if (byCodes == ClassForbidden) return true;
        const Tally tally = tallyOf(index);
        if (!isCandidate(tally)) return false;
        if (tally.fours >= 2) return true;
        unsigned real = 0;
        return realThrees(sq, index, &real) >= 2;
    }

    // Window cells (bit k = cell k) where one more black stone makes a
    // straight four through the centre and that cell: four stones in a row
    // with both ends empty, each completing exactly five.
    std::uint32_t straightFourPoints(Window w) const {
        std::uint32_t own = 0, empty = 0;
        for (int k = 0; k < kWindowCells; ++k) {
            const Color c = windowCell(w, k);
            if (c == black_) own |= 1u << k;
            if (c == Color::Empty) empty |= 1u << k;
        }
        std::uint32_t points = 0;
        for (int c = 2; c <= kWindowCentre; ++c) {
            const std::uint32_t four = 0xFu << c;
            const std::uint32_t missing = four & ~own;
            if (std::popcount(missing) != 1 || !(missing & empty)) continue;
            const std::uint32_t ends = (1u << (c - 1)) | (1u << (c + 4));
            const std::uint32_t beyond = (1u << (c - 2)) | (1u << (c + 5));
            if ((empty & ends) == ends && (own & beyond) == 0) points |= missing;
        }
        return points;
    }

    // Real threes of black on the empty square sq, whose index is given,
    // counted up to two; bit d of *realDirections marks a real three in
    // direction d.
    int realThrees(Square sq, std::uint32_t index, unsigned* realDirections) {
        int real = 0;
        putStone(sq);
        for (int d = 0; d < kDirectionCount && real < 2; ++d) {
            if (!isThreeCode((index >> (4 * d)) & 15)) continue;
            for (std::uint32_t points = straightFourPoints(windowAt(sq, d)); points != 0; points &= points - 1) {
                const Square q = sq + (std::countr_zero(points) - kWindowCentre) * kDirectionStep[d];
                if (!isForbidden(q)) {
                    ++real;
                    *realDirections |= 1u << d;
                    break;
                }
            }
        }
        liftStone(sq);
        return real;
    }

    Position& pos_;
    Color black_;
    int side_;
};

std::uint8_t anyFour(const std::uint16_t (&counts)[kCellClassCount]) {
    return (counts[ClassFour] | counts[ClassFourPlus] | counts[ClassFourThree] | counts[ClassWinningFour] |
            counts[ClassFive]) != 0;
}

void markCandidate(ForbiddenPlyState& forbidden, Square sq, bool candidate) {
    const std::uint32_t bit = 1u << squareY(sq);
    std::uint32_t& row = forbidden.candidates[squareX(sq)];
    row = candidate ? row | bit : row & ~bit;
}

}  // namespace

void refreshForbiddenPoints(Position& pos) {
    ForbiddenCheck check(pos);
    const int side = check.side();
    PlyState& state = currentState(pos);
    ForbiddenPlyState& forbidden = pos.forbiddenStates[pos.current];
    std::memcpy(forbidden.candidates, pos.forbiddenStates[pos.current - 1].candidates, sizeof forbidden.candidates);
    // Only the squares the move changed can change their codes.
    for (std::uint32_t k = 0; k < state.changedCount; ++k) {
        const Square sq = state.changed[k].slot / kDirectionCount;
        markCandidate(forbidden, sq, isCandidate(tallyOf(check.indexOf(sq))));
    }
    markCandidate(forbidden, moveSquare(pos.moveHistory[pos.stoneCount - 1]), false);

    // A candidate's answer can change with any stone, through the squares
    // its threes need: every candidate is checked again.
    std::uint32_t changes = 0;
    for (std::uint32_t x = 0; x < pos.width; ++x) {
        for (std::uint32_t rows = forbidden.candidates[x]; rows != 0; rows &= rows - 1) {
            const Square sq = makeSquare(static_cast<int>(x), std::countr_zero(rows));
            const std::uint16_t word = pos.cellClass[sq];
            const int before = (word >> (8 * side)) & 0xFF;
            const int after = check.classOfCandidate(sq);
            if (after == before) continue;
            forbidden.changes[changes++] = {static_cast<std::uint16_t>(sq), word};
            const auto changed = static_cast<std::uint16_t>((word & ~(0xFF << (8 * side))) | (after << (8 * side)));
            pos.cellClass[sq] = changed;
            --state.classCount[side][before];
            ++state.classCount[side][after];
        }
    }
    forbidden.changeCount = changes;
    state.hasFour[side] = anyFour(state.classCount[side]);
}

void undoForbiddenChanges(Position& pos) {
    const ForbiddenPlyState& forbidden = pos.forbiddenStates[pos.current];
    for (std::uint32_t k = forbidden.changeCount; k-- > 0;)
        pos.cellClass[forbidden.changes[k].square] = forbidden.changes[k].classes;
}

void carryForbiddenCandidates(Position& pos) {
    ForbiddenPlyState& forbidden = pos.forbiddenStates[pos.current];
    std::memcpy(forbidden.candidates, pos.forbiddenStates[pos.current - 1].candidates, sizeof forbidden.candidates);
    forbidden.changeCount = 0;
}

}  // namespace morrow
