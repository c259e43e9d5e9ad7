// Renju's forbidden points read literally from the rule, slowly, on a plain
// grid, with nothing taken from the engine's tables: the yardstick for the
// engine's incremental forbidden points, and the referee's judge of black's
// moves. Header-only.
//
// Black moves first. A black move that makes exactly five wins, whatever
// else it makes. Otherwise it is forbidden when it makes an overline (six or
// more in a row), two or more fours, or two or more real threes. A four is
// four black stones within five consecutive cells that one more black stone
// completes to exactly five; two fours can lie on one line, and an open four
// is one four. A three is real when one more black stone makes a straight
// four of it (a four with two completion points) on a point that is itself
// not forbidden, judged with the move on the board. Only shapes through the
// move count, at most one three per line. The edge is a wall.
#pragma once

#include <array>
#include <set>
#include <utility>
#include <vector>

namespace morrow::harness::renju {

// Cells [x][y]: 0 empty, otherwise a player's number.
using Grid = std::array<std::array<int, 20>, 20>;

inline constexpr int kLineSteps[4][2] = {{1, 0}, {0, 1}, {1, -1}, {1, 1}};

// What black's stone makes in one line through it (the stone on the board).
struct LineShapes {
    int run = 0;         // stones in the run through the stone
    int fours = 0;       // distinct fours through the stone
    bool three = false;  // a real three through the stone
};

class Judge {
public:
    Judge(Grid& cells, int width, int height, int black)
        : cells_(cells), width_(width), height_(height), black_(black) {}

    // Whether black may not play on the empty (x, y).
    bool isForbidden(int x, int y) {
        cells_[x][y] = black_;
        bool five = false, overline = false;
        int fours = 0, threes = 0;
        for (int d = 0; d < 4; ++d) {
            const LineShapes shapes = shapesOf(x, y, d);
            five = five || shapes.run == 5;
            overline = overline || shapes.run >= 6;
            fours += shapes.fours;
            threes += shapes.three ? 1 : 0;
        }
        cells_[x][y] = 0;
        return !five && (overline || fours >= 2 || threes >= 2);
    }

    // The shapes black's stone on the empty (x, y) makes in direction d.
    LineShapes shapesAt(int x, int y, int d) {
        cells_[x][y] = black_;
        const LineShapes shapes = shapesOf(x, y, d);
        cells_[x][y] = 0;
        return shapes;
    }

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    bool isBlack(int x, int y) const { return inside(x, y) && cells_[x][y] == black_; }
    bool isEmpty(int x, int y) const { return inside(x, y) && cells_[x][y] == 0; }

    // Cells of the run of black through (x, y) along d, as offsets from (x, y).
    std::pair<int, int> runAround(int x, int y, int d) const {
        int from = 0, to = 0;
        while (isBlack(x + (from - 1) * kLineSteps[d][0], y + (from - 1) * kLineSteps[d][1])) --from;
        while (isBlack(x + (to + 1) * kLineSteps[d][0], y + (to + 1) * kLineSteps[d][1])) ++to;
        return {from, to};
    }

    // The fours through the stone at (x, y) in direction d (all stones at
    // offsets `through` included), each as its set of four offsets, with the
    // number of points that complete it to exactly five.
    std::vector<std::pair<std::set<int>, int>> foursThrough(int x, int y, int d, const std::set<int>& through) {
        std::vector<std::pair<std::set<int>, int>> fours;
        for (int e = -5; e <= 5; ++e) {
            const int ex = x + e * kLineSteps[d][0], ey = y + e * kLineSteps[d][1];
            if (!isEmpty(ex, ey)) continue;
            cells_[ex][ey] = black_;
            const auto [from, to] = runAround(x, y, d);
            const bool five = to - from + 1 == 5 && from <= e && e <= to && *through.begin() >= from &&
                              *through.rbegin() <= to;
            cells_[ex][ey] = 0;
            if (!five) continue;
            std::set<int> four;
            for (int j = from; j <= to; ++j)
                if (j != e) four.insert(j);
            bool known = false;
            for (auto& [stones, completions] : fours)
                if (stones == four) {
                    ++completions;
                    known = true;
                }
            if (!known) fours.push_back({four, 1});
        }
        return fours;
    }

    LineShapes shapesOf(int x, int y, int d) {
        LineShapes shapes;
        const auto [from, to] = runAround(x, y, d);
        shapes.run = to - from + 1;
        shapes.fours = static_cast<int>(foursThrough(x, y, d, {0}).size());
        // A three: one more stone q makes a straight four through both, and
        // q itself is not forbidden with this stone on the board.
        for (int k = -4; k <= 4 && !shapes.three; ++k) {
            const int qx = x + k * kLineSteps[d][0], qy = y + k * kLineSteps[d][1];
            if (!isEmpty(qx, qy)) continue;
            cells_[qx][qy] = black_;
            bool straight = false;
            for (const auto& [stones, completions] : foursThrough(x, y, d, {0, k}))
                straight = straight || completions >= 2;
            cells_[qx][qy] = 0;
            shapes.three = straight && !isForbidden(qx, qy);
        }
        return shapes;
    }

    Grid& cells_;
    int width_;
    int height_;
    int black_;
};

// The whole rule for one move of `player` on the empty (x, y) of a board
// where `black` moved first.
inline bool isForbiddenMove(Grid& cells, int width, int height, int black, int player, int x, int y) {
    return player == black && Judge(cells, width, height, black).isForbidden(x, y);
}

}  // namespace morrow::harness::renju
