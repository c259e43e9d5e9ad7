// Line patterns: the classification of an 11-cell line window for both
// colours. For one colour a window's code, info and update-mask marks depend
// only on its view: on each side of the centre, the cells from the centre
// outwards up to the first that holds neither that colour nor nothing (the
// other colour's stone or the edge, which are told apart), and the centre.
// A table per line rule holds them by view (26508 entries, 212 KB); a window
// is read through the views of both colours, each in the table of that
// colour's line rule, and a table of positional weights by window (which
// tells an opponent's stone from a wall everywhere) completes the entry.
#pragma once

#include <cstdint>

#include "board/types.h"

namespace morrow {

// What a stone of one colour at the window centre makes in that line.
enum PatternCode : std::uint8_t {
    Occupied = 0,             // centre holds a stone that is not part of a winning five of this colour
    Nothing = 1,              // no shape below
    ClosedThree = 2,          // three in a five-cell span that can still become a four
    DoubleClosedThree = 3,    // two such threes in this line
    Overline = 4,             // six or more in a row where that does not win; under caro also a five
                              // blocked at both ends
    ForbiddenOverline = 5,    // renju black: six or more in a row, a forbidden shape
    ForbiddenDoubleFour = 6,  // renju black: two fours in this line, a forbidden shape
    SplitOpenThree = 7,       // open three with a gap
    OpenThree = 8,            // solid open three
    Four = 9,                 // four with one completion square
    FourWithThree = 10,       // four that leaves a three in the line once blocked
    OpenFour = 11,            // open four, or two fours in this line
    Five = 12,                // a winning five
    ExistingFive = 13,        // centre holds a stone of a winning five of this colour
};

inline constexpr int kPatternCodeCount = 14;

// Pattern groups, stored in bits 11..13 of the pattern info.
enum PatternGroup : std::uint8_t {
    GroupNone = 0,   // Overline, the forbidden shapes, ExistingFive
    GroupFive = 1,   // Five
    GroupFour = 2,   // Four, FourWithThree, OpenFour
    GroupThree = 3,  // every three
    GroupQuiet = 5,  // Occupied, Nothing
};

// An 11-cell window: cell k (0..10) in bits 2k..2k+1 as a Color value, the
// classified cell at k = 5.
using Window = std::uint32_t;

inline constexpr int kWindowCells = 11;
inline constexpr int kWindowCentre = 5;
inline constexpr int kWindowBits = 2 * kWindowCells;
inline constexpr std::uint32_t kWindowCount = 1u << kWindowBits;
inline constexpr Window kWindowMask = kWindowCount - 1;

constexpr Color windowCell(Window w, int k) { return static_cast<Color>((w >> (2 * k)) & 3); }
constexpr Window withWindowCell(Window w, int k, Color c) {
    return (w & ~(Window{3} << (2 * k))) | (static_cast<Window>(c) << (2 * k));
}

// Pattern info: bits 0..10 key-cell mask (bit k = window cell k), bits 11..13 group.
inline constexpr std::uint16_t kKeyCellMask = 0x7FF;
constexpr std::uint16_t makePatternInfo(PatternGroup group, std::uint16_t keyCells) {
    return static_cast<std::uint16_t>((group << 11) | keyCells);
}
constexpr std::uint16_t infoKeyCells(std::uint16_t info) { return info & kKeyCellMask; }
constexpr PatternGroup infoGroup(std::uint16_t info) { return static_cast<PatternGroup>((info >> 11) & 7); }

// Classification of one window; as a 64-bit word (little-endian) the fields
// sit at bits 0..7 / 8..15 (codes X / O), 16..23 / 24..31 (positional
// weights), 32..47 / 48..63 (info). Arrays are indexed by side: 0 X, 1 O.
struct PatternEntry {
    std::uint8_t code[2];
    std::uint8_t weight[2];
    std::uint16_t info[2];

    friend constexpr bool operator==(const PatternEntry&, const PatternEntry&) = default;
};
static_assert(sizeof(PatternEntry) == 8);

// Side index of a stone colour (X 0, O 1) for the per-side arrays.
constexpr int sideIndex(Color c) { return static_cast<int>(c) - 1; }

constexpr PatternCode patternCode(const PatternEntry& e, Color c) {
    return static_cast<PatternCode>(e.code[sideIndex(c)]);
}
constexpr int patternWeight(const PatternEntry& e, Color c) { return e.weight[sideIndex(c)]; }
constexpr std::uint16_t patternInfo(const PatternEntry& e, Color c) { return e.info[sideIndex(c)]; }

// Slot value of a square before its line is first classified: both codes
// Nothing, weights and info 0 (the 64-bit word 0x0101).
inline constexpr PatternEntry kUnclassifiedEntry{{Nothing, Nothing}, {0, 0}, {0, 0}};

// One colour's reading of a window under one line rule, by view: its code
// and info, and the empty cells its segments mark for the update masks
// (those of segments holding at least one of its stones, and at least two).
struct ViewEntry {
    std::uint16_t info;
    std::uint8_t code;
    std::uint8_t unused;
    std::uint16_t marksAtOne;
    std::uint16_t marksAtTwo;
};
static_assert(sizeof(ViewEntry) == 8);

// A side of the view: the five cells on one side of the centre read from
// the centre outwards, each empty or the colour's own up to the first that
// is neither, which ends the side as the other colour's stone or as the
// edge; what lies beyond it cannot take part in a line through the centre.
// Numbered 0..31 for a side with no end (bit k: cell k from the centre is
// own), 32..62 for an end at the other colour's stone and 63..93 for an end
// at the edge (2^j - 1 + the bits of the j cells before the end, added to 32
// or 63).
inline constexpr std::uint32_t kSideCodes = 94;
inline constexpr std::uint32_t kSideViews = kSideCodes * kSideCodes;  // both sides of the centre
inline constexpr std::uint32_t kViewCount = 3 * kSideViews;           // and the centre

// The views of a window for X and for O: X's in the low 32 bits, O's in the
// high ones. A view is the code of cells 0..4 (read from cell 4 outwards),
// plus kSideCodes times the code of cells 6..10 (from cell 6 outwards), plus
// kSideViews times the centre: 0 empty, 1 the colour's stone, 2 anything
// else.
struct ViewDigits {
    std::uint64_t lowCells[1024];   // cells 0..4 of a window, its bits 0..9
    std::uint64_t highCells[1024];  // cells 6..10, its bits 12..21
    std::uint64_t centre[4];        // the centre, by its colour
};

namespace detail {
extern const ViewDigits viewDigits;
}  // namespace detail

inline std::uint64_t windowViews(Window w) {
    return detail::viewDigits.lowCells[w & 0x3FF] + detail::viewDigits.highCells[(w >> 12) & 0x3FF] +
           detail::viewDigits.centre[(w >> 10) & 3];
}

// One rule's tables as positions read them: the view table of X's line rule
// and of O's, and the positional weights of every window (X's in the low
// byte, O's in the high), read-only once filled.
struct PatternTables {
    const ViewEntry* xViews;
    const ViewEntry* oViews;
    const std::uint16_t* weights;
};

// The view entries of a window for X and for O.
struct WindowViewEntries {
    const ViewEntry* x;
    const ViewEntry* o;
};

inline WindowViewEntries readViews(const PatternTables& tables, Window w) {
    const std::uint64_t views = windowViews(w);
    return {&tables.xViews[static_cast<std::uint32_t>(views)], &tables.oViews[views >> 32]};
}

// A window's codes and info, its positional weights left 0: all a slot is
// read for. Only the weight of the window of a stone just placed counts, and
// it is read on its own (lookupWeight), which spares the make of a move a
// read in the 8 MB weight table for every neighbour it refreshes.
inline PatternEntry shapesOf(const WindowViewEntries& views) {
    return PatternEntry{{views.x->code, views.o->code}, {0, 0}, {views.x->info, views.o->info}};
}

// The positional weight of a window for one colour.
inline int lookupWeight(const PatternTables& tables, Window w, Color c) {
    return (tables.weights[w & kWindowMask] >> (8 * sideIndex(c))) & 0xFF;
}

// The whole classification of a window, positional weights included.
inline PatternEntry lookupPattern(const PatternTables& tables, Window w) {
    PatternEntry e = shapesOf(readViews(tables, w));
    e.weight[0] = static_cast<std::uint8_t>(lookupWeight(tables, w, Color::X));
    e.weight[1] = static_cast<std::uint8_t>(lookupWeight(tables, w, Color::O));
    return e;
}

// Window cells (bit k = cell k, never the centre) whose pattern entries must
// be looked up again after the centre cell, now holding a stone of centre,
// changed: the mover's segments with one of its stones or more, and the
// other colour's with two or more.
inline std::uint16_t updateMaskOf(const WindowViewEntries& views, Color centre) {
    switch (centre) {
        case Color::X: return static_cast<std::uint16_t>(views.x->marksAtOne | views.o->marksAtTwo);
        case Color::O: return static_cast<std::uint16_t>(views.o->marksAtOne | views.x->marksAtTwo);
        default: return 0;
    }
}

// The same read from the window; 0 for a window whose centre holds no stone.
inline std::uint16_t lookupUpdateMask(const PatternTables& tables, Window w) {
    return updateMaskOf(readViews(tables, w), windowCell(w, kWindowCentre));
}

// How the tables read the lines of one colour.
enum class LineRule : std::uint8_t {
    ExactFive,   // exactly five wins; six or more in a row is nothing
    FiveOrMore,  // five or more wins
    RenjuBlack,  // exactly five wins; six or more in a row and two fours in one line are forbidden
    Caro,        // exactly five wins unless the other colour's stones block both of its ends
};
inline constexpr int kLineRuleCount = 4;

// The line rules of X and of O under a winning rule; under renju black is
// the colour given.
struct LineRules {
    LineRule x;
    LineRule o;
};
constexpr LineRules lineRulesOf(Rule rule, Color black) {
    switch (rule) {
        case Rule::Freestyle: return {LineRule::FiveOrMore, LineRule::FiveOrMore};
        case Rule::Caro: return {LineRule::Caro, LineRule::Caro};
        case Rule::Renju:
            return black == Color::O ? LineRules{LineRule::FiveOrMore, LineRule::RenjuBlack}
                                     : LineRules{LineRule::RenjuBlack, LineRule::FiveOrMore};
        default: return {LineRule::ExactFive, LineRule::ExactFive};
    }
}

// Fills the view table (kViewCount entries) of a line rule.
void fillViewTable(LineRule rule, ViewEntry* views);

// Fills the positional weights (kWindowCount entries) of every window.
void fillPositionalWeights(std::uint16_t* weights);

}  // namespace morrow
