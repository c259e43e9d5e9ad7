#include "board/pattern_table.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "board/positional_weight.h"

namespace morrow {

namespace {

// ---------------------------------------------------------------------------
// Views. For one colour P a window's pattern depends only on the cells of
// each side read from the centre outwards, empty or P's, up to the first
// that is neither (where no line through the centre can pass), and on what
// that end is: the other colour's stone or the edge. The side codes and the
// view index are laid out in pattern_table.h.
// ---------------------------------------------------------------------------

constexpr int kSideCellCount = 5;
constexpr std::uint32_t kWindowCellMask = (1u << kWindowCells) - 1;
constexpr std::uint32_t kCentreBit = 1u << kWindowCentre;

enum class SideEnd : std::uint32_t { None, Stone, Edge };

constexpr std::uint32_t kStoneEndCodes = 32;
constexpr std::uint32_t kEdgeEndCodes = 63;

// The code of a side: own holds bit k for an own cell k from the centre,
// cells the number of cells before the end (5 with no end).
constexpr std::uint32_t sideCode(std::uint32_t own, int cells, SideEnd end) {
    if (end == SideEnd::None) return own;
    return (end == SideEnd::Stone ? kStoneEndCodes : kEdgeEndCodes) + (1u << cells) - 1 + own;
}

// The side code of five window cells (2 bits each, cell `first` first, then
// outwards by `step`) seen by colour p.
constexpr std::uint32_t sideCodeOfCells(std::uint32_t bits, int first, int step, Color p) {
    std::uint32_t own = 0;
    for (int k = 0; k < kSideCellCount; ++k) {
        const Color c = static_cast<Color>((bits >> (2 * (first + step * k))) & 3);
        if (c == Color::Empty) continue;
        if (c == p) {
            own |= 1u << k;
            continue;
        }
        return sideCode(own, k, c == Color::Wall ? SideEnd::Edge : SideEnd::Stone);
    }
    return sideCode(own, kSideCellCount, SideEnd::None);
}

// Bit planes (bit k = window cell k) of a view: P's cells, the empty cells
// and the edge's. Every other cell holds the other colour's stone; so does
// every cell beyond the end of a side that ends at one, and beyond an end at
// the edge every cell is edge.
struct Planes {
    std::uint32_t own;
    std::uint32_t empty;
    std::uint32_t edge;

    std::uint32_t stones() const { return kWindowCellMask & ~(own | empty | edge); }
};

// Adds the cells of a side code to the planes: cell(k) is the window cell k
// cells from the centre.
template <typename Cell>
void addSide(Planes& planes, std::uint32_t code, Cell cell) {
    int cells = kSideCellCount;
    SideEnd end = SideEnd::None;
    std::uint32_t own = code;
    if (code >= kStoneEndCodes) {
        end = code >= kEdgeEndCodes ? SideEnd::Edge : SideEnd::Stone;
        // rest + 1 is 2^cells plus the bits of the cells before the end.
        const std::uint32_t rest = code - (end == SideEnd::Edge ? kEdgeEndCodes : kStoneEndCodes) + 1;
        cells = std::bit_width(rest) - 1;
        own = rest - (1u << cells);
    }
    for (int k = 0; k < kSideCellCount; ++k) {
        const std::uint32_t bit = 1u << cell(k);
        if (k < cells)
            (own >> k & 1 ? planes.own : planes.empty) |= bit;
        else if (end == SideEnd::Edge)
            planes.edge |= bit;
    }
}

Planes planesOf(std::uint32_t view) {
    Planes planes{0, 0, 0};
    addSide(planes, view % kSideCodes, [](int k) { return kWindowCentre - 1 - k; });
    addSide(planes, view / kSideCodes % kSideCodes, [](int k) { return kWindowCentre + 1 + k; });
    const std::uint32_t centre = view / kSideViews;
    if (centre == 0) planes.empty |= kCentreBit;
    if (centre == 1) planes.own |= kCentreBit;
    return planes;
}

// ---------------------------------------------------------------------------
// The ordered pattern list. x a P stone, . empty, * the (empty) centre,
// + empty key cell. Tried in this order; the first that applies wins.
// ---------------------------------------------------------------------------

struct PatternSource {
    PatternCode code;
    PatternGroup group;
    std::string_view shapes;  // separated by single spaces
};

constexpr PatternSource kPatternSources[] = {
    {Overline, GroupNone,
     "xxxx*xxxx xxxx*xxx xxx*xxxx xxxx*xx xxx*xxx xx*xxxx xxxxx* xxxx*x xxx*xx xx*xxx "
     "x*xxxx *xxxxx"},
    {Five, GroupFive,
     "xxxx* xxx*x xx*xx x*xxx *xxxx"},
    {OpenFour, GroupFour,
     "xxx+*+xxx xx+*x+xx xx+x*+xx x+*xx+x x+x*x+x x+xx*+x +xxx*+ +xx*x+ +x*xx+ +*xxx+"},
    {FourWithThree, GroupFour,
     "xx..*+xxx x.x.*+xxx xxx+*.x.x xxx+*..xx"},
    {Four, GroupFour,
     "xxx+* xxx*+ xx+x* xx*x+ x+xx* x*xx+ +xxx* *xxx+ xx+*x xx*+x x+x*x x*x+x +xx*x *xx+x "
     "x+*xx x*+xx +x*xx *x+xx +*xxx *+xxx"},
    {OpenThree, GroupThree,
     ".+*xx+. .+x*x+. .+xx*+. +xx*++ +*xx++ ++xx*+ +x*x++ ++x*x+ ++*xx+"},
    {SplitOpenThree, GroupThree,
     "+xx+*+ +x+x*+ +x+*x+ +x*+x+ +*x+x+ +*+xx+"},
    {DoubleClosedThree, GroupThree,
     "xx.+*+.xx x.x+*+x.x x.x+*+.xx xx.+*+x.x xx++*+xx xx+*++xx"},
    {ClosedThree, GroupThree,
     "xx*++ xx+*+ xx++* x*x++ x+x*+ x+x+* x*+x+ x+*x+ x++x* *xx++ +xx*+ +xx+* *x+x+ +x*x+ "
     "+x+x* *+xx+ +*xx+ ++xx* x*++x x+*+x x++*x *x++x +x*+x +x+*x *+x+x +*x+x ++x*x ++*xx "
     "+*+xx *++xx"},
};

// A pattern compiled to bit planes over window cells.
struct CompiledPattern {
    std::uint32_t needOwn;     // cells that must hold P
    std::uint32_t needEmpty;   // cells that must be empty
    std::uint32_t forbidOwn;   // flank cells that must not hold P
    std::uint16_t info;
    PatternCode code;
};

constexpr int kPatternCount = 102;
constexpr int kOverlinePatternCount = 12;

// The list as one rule tries it. Where five or more wins, a run of five or
// more through the centre is a five, which the five patterns already find,
// and an own stone beside a pattern can only lengthen a run that still wins,
// so the overline patterns and the flank condition both go. Renju's black
// reads its lines by the exact-five list.
struct RulePatterns {
    std::array<CompiledPattern, kPatternCount> patterns;
    int count;
};

constexpr bool fiveOrMoreWins(LineRule rule) { return rule == LineRule::FiveOrMore; }

constexpr RulePatterns compilePatterns(LineRule rule) {
    RulePatterns out{};
    int n = 0;
    for (const PatternSource& source : kPatternSources) {
        if (fiveOrMoreWins(rule) && source.code == Overline) continue;
        for (std::string_view rest = source.shapes; !rest.empty();) {
            const std::size_t space = rest.find(' ');
            const std::string_view shape = rest.substr(0, space);
            rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
            const int star = static_cast<int>(shape.find('*'));
            const int first = kWindowCentre - star;
            const int last = first + static_cast<int>(shape.size()) - 1;
            CompiledPattern p{0, 0, 0, 0, source.code};
            std::uint16_t keys = 0;
            for (int j = 0; j < static_cast<int>(shape.size()); ++j) {
                const std::uint32_t bit = 1u << (first + j);
                if (shape[j] == 'x') p.needOwn |= bit;
                else p.needEmpty |= bit;
                if (shape[j] == '+') keys |= static_cast<std::uint16_t>(bit);
            }
            // Only xxxxx* is exempt; its run already ends at the centre.
            if (!fiveOrMoreWins(rule) && star <= 4) {
                p.forbidOwn |= 1u << (first - 1);  // first >= 1 whenever star <= 4
                if (last + 1 < kWindowCells) p.forbidOwn |= 1u << (last + 1);
            }
            p.info = makePatternInfo(source.group, keys);
            if (n == kPatternCount) throw "more patterns than expected";
            out.patterns[n++] = p;
        }
    }
    const int expected = fiveOrMoreWins(rule) ? kPatternCount - kOverlinePatternCount : kPatternCount;
    if (n != expected) throw "fewer patterns than expected";
    out.count = n;
    return out;
}

// Compiled at build time; a miscounted list fails to compile.
constexpr RulePatterns kExactFivePatterns = compilePatterns(LineRule::ExactFive);
constexpr RulePatterns kFiveOrMorePatterns = compilePatterns(LineRule::FiveOrMore);

constexpr std::uint16_t kQuietInfo = makePatternInfo(GroupQuiet, 0);

// Classification of a view for P: code in bits 0..7, info in 16..31.
std::uint32_t packPattern(PatternCode code, std::uint16_t info) { return code | (std::uint32_t{info} << 16); }

// Cells (bit k = window cell k) of the run of own stones through cell k.
std::uint32_t runThrough(std::uint32_t own, int k) {
    int from = k, to = k;
    while (from > 0 && (own >> (from - 1) & 1)) --from;
    while (to < kWindowCells - 1 && (own >> (to + 1) & 1)) ++to;
    return ((1u << (to - from + 1)) - 1) << from;
}

// Renju's black with a stone at the centre: the number of distinct fours
// through it in this line. A four is four stones that one more completes to
// exactly five; an open four (two completion points) is one four.
int renjuFoursThroughCentre(std::uint32_t own, std::uint32_t empty) {
    std::uint32_t fours[2] = {0, 0};
    int count = 0;
    for (int q = 0; q < kWindowCells; ++q) {
        if (!(empty >> q & 1)) continue;
        const std::uint32_t five = runThrough(own | 1u << q, q);
        if (std::popcount(five) != 5 || !(five >> kWindowCentre & 1)) continue;
        const std::uint32_t four = five & ~(1u << q);
        if (count > 0 && fours[0] == four) continue;
        if (count < 2) fours[count] = four;
        ++count;
    }
    return count;
}

// The pattern list read by the exact-five, five-or-more and renju rules,
// which never tell the edge from the other colour's stone.
std::uint32_t classifyByList(const Planes& planes, LineRule rule) {
    constexpr std::uint32_t centre = kCentreBit;
    const auto runThroughCentre = [&planes] { return std::popcount(runThrough(planes.own | centre, kWindowCentre)); };
    if (planes.own & centre) {
        // The run of P through the centre wins at exactly five, or at five
        // or more where overlines win too.
        const int run = runThroughCentre();
        const bool wins = fiveOrMoreWins(rule) ? run >= 5 : run == 5;
        return wins ? packPattern(ExistingFive, makePatternInfo(GroupNone, 0)) : packPattern(Occupied, kQuietInfo);
    }
    if (!(planes.empty & centre)) return packPattern(Occupied, kQuietInfo);
    // Renju's black: any run of six or more is forbidden (the overline
    // patterns of the list stop at nine cells and need non-own flanks).
    if (rule == LineRule::RenjuBlack && runThroughCentre() >= 6)
        return packPattern(ForbiddenOverline, makePatternInfo(GroupNone, 0));
    const RulePatterns& list = fiveOrMoreWins(rule) ? kFiveOrMorePatterns : kExactFivePatterns;
    for (int i = 0; i < list.count; ++i) {
        const CompiledPattern& p = list.patterns[i];
        if ((planes.own & p.needOwn) == p.needOwn && (planes.empty & p.needEmpty) == p.needEmpty &&
            (planes.own & p.forbidOwn) == 0) {
            // The list's open fours include two fours in one line, which renju
            // forbids black.
            if (rule == LineRule::RenjuBlack && p.code == OpenFour &&
                renjuFoursThroughCentre(planes.own | centre, planes.empty & ~centre) >= 2)
                return packPattern(ForbiddenDoubleFour, makePatternInfo(GroupNone, 0));
            return packPattern(p.code, p.info);
        }
    }
    return packPattern(Nothing, kQuietInfo);
}

// ---------------------------------------------------------------------------
// Caro. A five of P wins unless the other colour's stones stand on both of
// its ends; the edge blocks nothing. Every code follows from what P's lines
// through the centre can still become, read from the five-cell spans
// through the centre (whose ends the window always shows):
//   Five      the stone makes a winning five; its key cells are the ends
//             where the other colour's stone would block it at both ends.
//   Overline  the run through the stone is six or more, or a five blocked
//             at both ends: no five through it can ever be made.
//   OpenFour  the stone makes fives to come (five squares) that no single
//             stone of the other colour stops; key cells: where the other
//             colour's stone, had it been there, would have left less.
//   Four      five squares that one stone stops; key cells: the stones that
//             stop them all (the five squares and the ends that block).
//             FourWithThree when after each of those stops one more stone
//             makes another four through the stone.
//   OpenThree, SplitOpenThree  no four yet, but one more stone makes an open
//             four; key cells: where the other colour's stone leaves none.
//             Solid when the run through the stone holds three or more.
//   ClosedThree  one more stone makes a four; key cells: the squares that
//             make one. DoubleClosedThree when two of those fours (each
//             square with its five squares) share no cell.
// ---------------------------------------------------------------------------

// A line through the centre for P, as bit planes over window cells.
struct CaroLine {
    std::uint32_t own;
    std::uint32_t empty;
    std::uint32_t stones;  // the other colour's

    CaroLine with(std::uint32_t cell) const { return {own | cell, empty & ~cell, stones}; }
    CaroLine against(std::uint32_t cell) const { return {own, empty & ~cell, stones | cell}; }
};

constexpr std::uint32_t cellBit(int k) { return k >= 0 && k < kWindowCells ? 1u << k : 0; }

// The fives to come through the centre (holding P): the five squares, and
// the empty cells where a stone of the other colour stops every one of them
// (0 when there is no five square).
struct FivesToCome {
    std::uint32_t squares;
    std::uint32_t stops;
};

FivesToCome fivesToCome(const CaroLine& line) {
    std::uint32_t squares = 0, stops = kWindowCellMask;
    for (int first = 1; first <= kWindowCentre; ++first) {
        const std::uint32_t span = 0x1Fu << first;
        const std::uint32_t gap = span & line.empty;
        if ((span & ~(line.own | line.empty)) != 0 || std::popcount(gap) != 1) continue;
        const std::uint32_t below = cellBit(first - 1), above = cellBit(first + 5);
        if ((line.own & (below | above)) != 0) continue;  // an overline
        const bool stoneBelow = (line.stones & below) != 0, stoneAbove = (line.stones & above) != 0;
        if (stoneBelow && stoneAbove) continue;
        // Filling the gap stops it, and so does a stone on the one open end
        // when the other end holds a stone already.
        std::uint32_t stoppers = gap;
        if (stoneBelow) stoppers |= above & line.empty;
        if (stoneAbove) stoppers |= below & line.empty;
        squares |= gap;
        stops &= stoppers;
    }
    return {squares, squares != 0 ? stops : 0};
}

bool isUnstoppable(const CaroLine& line) {
    const FivesToCome fives = fivesToCome(line);
    return fives.squares != 0 && fives.stops == 0;
}

// The empty cells (not the centre) where one more P stone gives a line
// for which test holds.
template <typename Test>
std::uint32_t cellsWhere(const CaroLine& line, Test&& test) {
    std::uint32_t found = 0;
    for (std::uint32_t rest = line.empty & ~kCentreBit; rest != 0; rest &= rest - 1) {
        const std::uint32_t cell = rest & (~rest + 1);
        if (test(line.with(cell))) found |= cell;
    }
    return found;
}

// The empty cells where a stone of the other colour makes test fail.
template <typename Test>
std::uint32_t cellsThatSpoil(const CaroLine& line, Test&& test) {
    std::uint32_t found = 0;
    for (std::uint32_t rest = line.empty & ~kCentreBit; rest != 0; rest &= rest - 1) {
        const std::uint32_t cell = rest & (~rest + 1);
        if (!test(line.against(cell))) found |= cell;
    }
    return found;
}

// One more stone makes an unstoppable line.
bool hasOpenFourMove(const CaroLine& line) {
    return cellsWhere(line, [](const CaroLine& next) { return isUnstoppable(next); }) != 0;
}

std::uint32_t classifyCaro(const Planes& planes) {
    const CaroLine line{planes.own, planes.empty, planes.stones()};
    if (!(line.empty & kCentreBit)) {
        const std::uint32_t run = runThrough(line.own, kWindowCentre);
        const std::uint32_t ends = (run >> 1 | run << 1) & ~run & kWindowCellMask;
        const bool wins = (line.own & kCentreBit) && std::popcount(run) == 5 && (line.stones & ends) != ends;
        return wins ? packPattern(ExistingFive, makePatternInfo(GroupNone, 0)) : packPattern(Occupied, kQuietInfo);
    }
    const CaroLine placed = line.with(kCentreBit);
    const std::uint32_t run = runThrough(placed.own, kWindowCentre);
    const std::uint32_t ends = (run >> 1 | run << 1) & ~run & kWindowCellMask;
    const int length = std::popcount(run);
    if (length >= 6 || (length == 5 && (line.stones & ends) == ends))
        return packPattern(Overline, makePatternInfo(GroupNone, 0));
    if (length == 5) {
        // One end holding a stone already: a stone on the other blocks it.
        const std::uint32_t blockers = (line.stones & ends) != 0 ? ends & line.empty : 0;
        return packPattern(Five, makePatternInfo(GroupFive, static_cast<std::uint16_t>(blockers)));
    }
    const auto info = [](PatternGroup group, std::uint32_t keys) {
        return makePatternInfo(group, static_cast<std::uint16_t>(keys));
    };
    // The five squares of a line through the centre: not 0 when the stone just added made a four.
    const auto fourOf = [](const CaroLine& next) { return fivesToCome(next).squares; };
    const FivesToCome fives = fivesToCome(placed);
    if (fives.squares != 0) {
        if (fives.stops == 0) {
            const std::uint32_t keys =
                cellsThatSpoil(line, [](const CaroLine& with) { return isUnstoppable(with.with(kCentreBit)); });
            return packPattern(OpenFour, info(GroupFour, keys));
        }
        bool threeAfterEveryStop = true;
        for (std::uint32_t rest = fives.stops; rest != 0; rest &= rest - 1)
            threeAfterEveryStop = threeAfterEveryStop && cellsWhere(placed.against(rest & (~rest + 1)), fourOf) != 0;
        return packPattern(threeAfterEveryStop ? FourWithThree : Four, info(GroupFour, fives.stops));
    }
    if (hasOpenFourMove(placed)) {
        const std::uint32_t keys = cellsThatSpoil(placed, [](const CaroLine& with) { return hasOpenFourMove(with); });
        return packPattern(length >= 3 ? OpenThree : SplitOpenThree, info(GroupThree, keys));
    }
    const std::uint32_t fourSquares = cellsWhere(placed, fourOf);
    if (fourSquares == 0) return packPattern(Nothing, kQuietInfo);
    bool twoApart = false;
    for (std::uint32_t a = fourSquares; a != 0; a &= a - 1) {
        const std::uint32_t first = a & (~a + 1);
        const std::uint32_t firstFour = first | fourOf(placed.with(first));
        for (std::uint32_t b = a & (a - 1); b != 0; b &= b - 1) {
            const std::uint32_t second = b & (~b + 1);
            twoApart = twoApart || (firstFour & (second | fourOf(placed.with(second)))) == 0;
        }
    }
    return packPattern(twoApart ? DoubleClosedThree : ClosedThree, info(GroupThree, fourSquares));
}

std::uint32_t classifyView(std::uint32_t view, LineRule rule) {
    const Planes planes = planesOf(view);
    return rule == LineRule::Caro ? classifyCaro(planes) : classifyByList(planes, rule);
}

// ---------------------------------------------------------------------------
// Update masks. For one colour C the part of the rule that concerns C depends
// only on C's view of the window with the centre cleared (the flank tests
// never look at the centre), so it is summarised per side view: which empty
// cells C's segments mark at count thresholds 1 and 2, and which counts
// occur in C's histogram.
// ---------------------------------------------------------------------------

constexpr int kSegments = 7;  // five-cell segments starting at cells 0..6

struct SideSummary {
    std::uint16_t markedAtLeastOne;  // empty cells of unflanked segments with count >= 1
    std::uint16_t markedAtLeastTwo;  // the same with count >= 2
    bool anyCount;                   // some eligible segment counts 1..5
    bool onlyCountOne;               // counts 1 occur and 2..5 do not
};

SideSummary summariseSide(std::uint32_t sideView, LineRule rule) {
    const Planes planes = planesOf(sideView);  // centre 0: centre empty
    const auto own = [&](int k) { return (planes.own >> k & 1) != 0; };
    int histogram[6] = {};
    SideSummary s{0, 0, false, false};
    for (int k = 0; k < kSegments; ++k) {
        const std::uint32_t cells = 0x1Fu << k;
        const bool eligible = (cells & ~(planes.own | planes.empty)) == 0;
        if (!eligible) continue;
        // An own stone beside a segment would make an overline of its five;
        // where overlines win that changes nothing, where they are forbidden
        // the overline itself is a shape to keep up to date, and under caro
        // the segment's other side may still block a five.
        const bool flanked = rule == LineRule::ExactFive && ((k >= 1 && k <= 4 && own(k) && own(k + 5)) ||
                                                             (k >= 2 && k <= 5 && own(k - 1) && own(k + 4)));
        const int count = flanked ? 0 : std::popcount(planes.own & cells);
        ++histogram[count];
        const auto marks = static_cast<std::uint16_t>(cells & planes.empty & ~(1u << kWindowCentre));
        if (!flanked && count >= 1) s.markedAtLeastOne |= marks;
        if (!flanked && count >= 2) s.markedAtLeastTwo |= marks;
    }
    const bool twoPlus = histogram[2] + histogram[3] + histogram[4] + histogram[5] > 0;
    s.anyCount = histogram[1] > 0 || twoPlus;
    s.onlyCountOne = histogram[1] > 0 && !twoPlus;
    return s;
}

// The view contributions of the five cells 0..4 (low) or 6..10 (high) of a
// window, X's view in bits 0..31 and O's in 32..63.
constexpr ViewDigits makeViewDigits() {
    ViewDigits digits{};
    for (std::uint32_t bits = 0; bits < 1024; ++bits) {
        const auto low = [bits](Color p) -> std::uint64_t { return sideCodeOfCells(bits, 4, -1, p); };
        const auto high = [bits](Color p) -> std::uint64_t { return sideCodeOfCells(bits, 0, 1, p) * kSideCodes; };
        digits.lowCells[bits] = low(Color::X) | low(Color::O) << 32;
        digits.highCells[bits] = high(Color::X) | high(Color::O) << 32;
    }
    const auto centreDigit = [](Color cell, Color p) -> std::uint64_t {
        return cell == Color::Empty ? 0 : cell == p ? 1 : 2;
    };
    for (std::uint32_t c = 0; c < 4; ++c) {
        const Color cell = static_cast<Color>(c);
        digits.centre[c] = centreDigit(cell, Color::X) * kSideViews | (centreDigit(cell, Color::O) * kSideViews) << 32;
    }
    return digits;
}

}  // namespace

namespace detail {
constinit const ViewDigits viewDigits = makeViewDigits();
}  // namespace detail

void fillViewTable(LineRule rule, ViewEntry* views) {
    std::vector<SideSummary> summaries(kSideViews);
    for (std::uint32_t side = 0; side < kSideViews; ++side) summaries[side] = summariseSide(side, rule);
    for (std::uint32_t view = 0; view < kViewCount; ++view) {
        const std::uint32_t pattern = classifyView(view, rule);
        const SideSummary& summary = summaries[view % kSideViews];
        views[view] = ViewEntry{static_cast<std::uint16_t>(pattern >> 16), static_cast<std::uint8_t>(pattern & 0xFF), 0,
                                summary.markedAtLeastOne, summary.markedAtLeastTwo};
    }
}

void fillPositionalWeights(std::uint16_t* weights) {
    // Segment weights per segment start and seven-cell span, X in the low
    // half, O in the high half; a stone of the weighed colour at the centre
    // is read as empty.
    constexpr int kSpanWeights = 1 << 14;
    std::vector<std::uint32_t> spanWeight((kLastWeightSegment - kFirstWeightSegment + 1) * kSpanWeights);
    for (int k = kFirstWeightSegment; k <= kLastWeightSegment; ++k) {
        const int centreInSpan = kWindowCentre - (k - 1);
        for (std::uint32_t span = 0; span < kSpanWeights; ++span) {
            const auto cleared = [&](Color p) {
                const Color c = static_cast<Color>((span >> (2 * centreInSpan)) & 3);
                return c == p ? span & ~(3u << (2 * centreInSpan)) : span;
            };
            spanWeight[(k - kFirstWeightSegment) * kSpanWeights + span] =
                static_cast<std::uint32_t>(segmentWeight(cleared(Color::X), Color::X)) |
                (static_cast<std::uint32_t>(segmentWeight(cleared(Color::O), Color::O)) << 16);
        }
    }
    for (Window w = 0; w < kWindowCount; ++w) {
        std::uint32_t sums = 0;
        for (int k = 0; k <= kLastWeightSegment - kFirstWeightSegment; ++k)
            sums += spanWeight[k * kSpanWeights + ((w >> (2 * k)) & 0x3FFF)];
        int weightX = static_cast<int>(sums & 0xFFFF);
        int weightO = static_cast<int>(sums >> 16);
        if ((w >> 12) == 0) {  // cells 6..10 empty: the open-side adjustment may apply
            weightX += openSideAdjustment(w, Color::X);
            weightO += openSideAdjustment(w, Color::O);
        }
        weights[w] = static_cast<std::uint16_t>(weightByte(weightX) | (weightByte(weightO) << 8));
    }
}

}  // namespace morrow
