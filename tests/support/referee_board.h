// The board a referee keeps while two engines play: legality of a move and
// the end of the game. Header-only.
#pragma once

#include <array>

namespace morrow::test {

// 0 empty, 1 and 2 the players.
class RefereeBoard {
public:
    // exactFive: only a line of exactly five wins (six or more do not);
    // otherwise five or more win.
    RefereeBoard(int width, int height, bool exactFive = true)
        : width_(width), height_(height), exactFive_(exactFive) {}

    bool isFree(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_ && cells_[x][y] == 0; }
    int at(int x, int y) const { return cells_[x][y]; }
    void place(int x, int y, int player) {
        cells_[x][y] = player;
        ++stones_;
    }
    void remove(int x, int y) {
        cells_[x][y] = 0;
        --stones_;
    }
    bool full() const { return stones_ == width_ * height_; }

    // The stone at (x, y) completes a winning line.
    bool makesFive(int x, int y) const {
        static constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {1, -1}, {1, 1}};
        const int player = cells_[x][y];
        for (const auto& step : kSteps) {
            int run = 1;
            for (int sign : {1, -1}) {
                int cx = x + sign * step[0];
                int cy = y + sign * step[1];
                while (cx >= 0 && cy >= 0 && cx < width_ && cy < height_ && cells_[cx][cy] == player) {
                    ++run;
                    cx += sign * step[0];
                    cy += sign * step[1];
                }
            }
            if (exactFive_ ? run == 5 : run >= 5) return true;
        }
        return false;
    }

private:
    int width_;
    int height_;
    bool exactFive_;
    int stones_ = 0;
    std::array<std::array<int, 20>, 20> cells_{};
};

}  // namespace morrow::test
