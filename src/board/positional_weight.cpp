#include "board/positional_weight.h"

namespace morrow {

namespace {

// Own-lines value by the number of own stones in the segment, with the cell
// after the segment empty or blocked (other colour or wall).
constexpr int kOwnValueOpenEnd[5] = {20, 23, 24, 25, 28};
constexpr int kOwnValueClosedEnd[5] = {19, 20, 21, 22, 25};

// Blocking value per stone count of the other colour (1..4) is base + count;
// an empty segment is worth a little more when its neighbours are empty.
constexpr int kBlockBase = 14;
constexpr int kEmptySegmentBase = 6;

constexpr Color spanCell(std::uint32_t span, int j) { return static_cast<Color>((span >> (2 * j)) & 3); }

}  // namespace

int segmentWeight(std::uint32_t span, Color p) {
    const Color q = p == Color::X ? Color::O : Color::X;
    int own = 0, other = 0;
    bool hasWall = false;
    for (int j = 1; j <= 5; ++j) {
        const Color c = spanCell(span, j);
        own += c == p;
        other += c == q;
        hasWall |= c == Color::Wall;
    }
    const Color before = spanCell(span, 0);
    const Color after = spanCell(span, 6);
    int value = 0;
    // Own lines: the segment can still become exactly five (no own stone
    // right next to it, which would make six).
    if (!hasWall && other == 0 && before != p && after != p)
        value += (after == Color::Empty ? kOwnValueOpenEnd : kOwnValueClosedEnd)[own];
    // Blocking: the other colour could still use the segment.
    if (!hasWall && own == 0) {
        value += other > 0 ? kBlockBase + other
                           : kEmptySegmentBase + (before == Color::Empty) + (after == Color::Empty);
    }
    return value;
}

int openSideAdjustment(Window w, Color p) {
    for (int k = kWindowCentre + 1; k < kWindowCells; ++k)
        if (windowCell(w, k) != Color::Empty) return 0;
    for (int k = 0; k < kWindowCentre; ++k)
        if (windowCell(w, k) == p) return 0;
    return windowCell(w, kWindowCentre - 1) == Color::Empty ? 2 : -1;
}

int positionalWeight(Window w, Color p) {
    if (windowCell(w, kWindowCentre) == p) w = withWindowCell(w, kWindowCentre, Color::Empty);
    int sum = openSideAdjustment(w, p);
    for (int k = kFirstWeightSegment; k <= kLastWeightSegment; ++k) sum += segmentWeight((w >> (2 * (k - 1))) & 0x3FFF, p);
    return weightByte(sum);
}

}  // namespace morrow
