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
        if (k < cells) (own >> k & 1 ? planes.own : planes.empty) |= bit;
        else if (end == SideEnd::Edge) planes.edge |= bit;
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

std::uint32_t classifyView(std::uint32_t view, LineRule rule) { return classifyByList(planesOf(view), rule); }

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
        // where overlines win that changes nothing, and where they are
        // forbidden the overline itself is a shape to keep up to date.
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
