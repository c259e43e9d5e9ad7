// The board a referee keeps while two engines play: legality of a move and
// the end of the game. Header-only.
#pragma once

#include <algorithm>
#include <array>

#include "harness/renju_rule.h"
#include "harness/rule_names.h"

namespace morrow::harness {

// The winning rules a referee judges, by their INFO RULE values.
enum class RefereeRule {
    Freestyle = 0,  // five or more win
    ExactFive = 1,  // only exactly five wins
    Renju = 4,      // black (the first stone's player) wins by exactly five and may not play its
                    // forbidden points; white wins by five or more
    Caro = 8,       // exactly five wins unless the other player's stones stand at both of its
                    // ends; the edge of the board blocks nothing
};

// Whether an INFO RULE value is one of the rules above.
constexpr bool refereeJudgesRule(int infoRule) {
    return infoRule == 0 || infoRule == 1 || infoRule == 4 || infoRule == 8;
}

// A tool hands the referee the INFO RULE value of the rule it was given by
// name, so every rule named there must be one of the rules above.
static_assert(std::ranges::all_of(kRuleNames, [](const RuleName& rule) { return refereeJudgesRule(rule.infoRule); }),
              "the referee judges every rule a tool takes");

// 0 empty, 1 and 2 the players.
class RefereeBoard {
public:
    RefereeBoard(int width, int height, RefereeRule rule) : width_(width), height_(height), rule_(rule) {}

    bool isFree(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_ && cells_[x][y] == 0; }
    int at(int x, int y) const { return cells_[x][y]; }
    void place(int x, int y, int player) {
        if (stones_ == 0) black_ = player;
        cells_[x][y] = player;
        ++stones_;
    }
    void remove(int x, int y) {
        cells_[x][y] = 0;
        --stones_;
    }
    bool full() const { return stones_ == width_ * height_; }

    // Under renju, whether a stone of the player on the free (x, y) would be
    // forbidden: the player has black (moved first, or moves first now) and
    // the stone makes an overline, a double four or a double three without
    // making exactly five. Never under the other rules.
    bool isForbidden(int x, int y, int player) const {
        if (rule_ != RefereeRule::Renju) return false;
        renju::Grid cells = cells_;
        return renju::isForbiddenMove(cells, width_, height_, stones_ == 0 ? player : black_, player, x, y);
    }

    // The stone at (x, y) completes a winning line.
    bool makesFive(int x, int y) const {
        static constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {1, -1}, {1, 1}};
        const int player = cells_[x][y];
        const bool exactFive = rule_ == RefereeRule::ExactFive || rule_ == RefereeRule::Caro ||
                               (rule_ == RefereeRule::Renju && player == black_);
        for (const auto& step : kSteps) {
            int run = 1;
            int blockedEnds = 0;
            for (int sign : {1, -1}) {
                int cx = x + sign * step[0];
                int cy = y + sign * step[1];
                while (onBoard(cx, cy) && cells_[cx][cy] == player) {
                    ++run;
                    cx += sign * step[0];
                    cy += sign * step[1];
                }
                // Only the other player's stone blocks an end, never the edge.
                if (onBoard(cx, cy) && cells_[cx][cy] != 0) ++blockedEnds;
            }
            if (rule_ == RefereeRule::Caro && blockedEnds == 2) continue;
            if (exactFive ? run == 5 : run >= 5) return true;
        }
        return false;
    }

private:
    bool onBoard(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    int width_;
    int height_;
    RefereeRule rule_;
    int stones_ = 0;
    int black_ = 0;
    renju::Grid cells_{};
};

}  // namespace morrow::harness
