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
// Reduced windows. For one colour P a window's pattern depends only on which
// cells hold P, which are empty and which hold anything else, so every
// window is classified through its base-3 reduction: digit 0 empty, 1 P,
// 2 other colour or wall. Digits 0..4 are window cells 0..4, digits 5..9
// cells 6..10, and digit 10 (the most significant) is the centre, so that
// dropping the centre is taking the index modulo 3^10.
// ---------------------------------------------------------------------------

constexpr int kSideCells = 10;

enum Digit : std::uint32_t { DigitEmpty = 0, DigitOwn = 1, DigitOther = 2 };

constexpr std::uint32_t digitOf(Color cell, Color p) {
    return cell == Color::Empty ? DigitEmpty : cell == p ? DigitOwn : DigitOther;
}

// Window cell of each side digit.
constexpr int sideDigitCell(int d) { return d < kWindowCentre ? d : d + 1; }

// Bit planes (bit k = window cell k) of the P cells and the empty cells of a
// reduced window.
struct Planes {
    std::uint32_t own;
    std::uint32_t empty;
};

Planes planesOf(std::uint32_t reduced) {
    Planes planes{0, 0};
    for (int d = 0; d <= kSideCells; ++d) {
        const int cell = d == kSideCells ? kWindowCentre : sideDigitCell(d);
        const std::uint32_t digit = reduced % 3;
        reduced /= 3;
        if (digit == DigitOwn) planes.own |= 1u << cell;
        if (digit == DigitEmpty) planes.empty |= 1u << cell;
    }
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

// Classification of a reduced window for P: code in bits 0..7, info in 16..31.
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

std::uint32_t classifyReduced(std::uint32_t reduced, LineRule rule) {
    const Planes planes = planesOf(reduced);
    constexpr std::uint32_t centre = 1u << kWindowCentre;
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
// Update masks. For one colour C the part of the rule that concerns C depends
// only on the C-reduction of the window with the centre cleared (the flank
// tests never look at the centre), so it is summarised per reduced side
// window: which empty cells C's segments mark at count thresholds 1 and 2,
// and which counts occur in C's histogram.
// ---------------------------------------------------------------------------

constexpr int kSegments = 7;  // five-cell segments starting at cells 0..6

struct SideSummary {
    std::uint16_t markedAtLeastOne;  // empty cells of unflanked segments with count >= 1
    std::uint16_t markedAtLeastTwo;  // the same with count >= 2
    bool anyCount;                   // some eligible segment counts 1..5
    bool onlyCountOne;               // counts 1 occur and 2..5 do not
};

SideSummary summariseSide(std::uint32_t sideReduced, LineRule rule) {
    const Planes planes = planesOf(sideReduced);  // centre digit 0: centre empty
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

// Reduced side index contributions of the five cells 0..4 (low) or 6..10
// (high) of a window, X reduction in bits 0..31 and O reduction in 32..63.
constexpr ViewDigits makeViewDigits() {
    ViewDigits digits{};
    for (std::uint32_t bits = 0; bits < 1024; ++bits) {
        std::uint64_t x = 0, o = 0, scale = 1;
        for (int k = 0; k < 5; ++k, scale *= 3) {
            const Color c = static_cast<Color>((bits >> (2 * k)) & 3);
            x += digitOf(c, Color::X) * scale;
            o += digitOf(c, Color::O) * scale;
        }
        digits.lowCells[bits] = x | (o << 32);
        digits.highCells[bits] = (x * 243) | ((o * 243) << 32);
    }
    for (std::uint32_t c = 0; c < 4; ++c)
        digits.centre[c] = std::uint64_t{digitOf(static_cast<Color>(c), Color::X)} * kSideViews |
                           (std::uint64_t{digitOf(static_cast<Color>(c), Color::O)} * kSideViews) << 32;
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
        const std::uint32_t pattern = classifyReduced(view, rule);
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
