/*
 * Judges openings by their geometry alone. One function slides five-square windows over the stones
 * to find three that stand unopposed, the other boils an opening down to a text that rotation,
 * reflection and shift leave unchanged. Both take a stone's colour from the parity of its index,
 * so the opening has to be in playing order.
 */
#include "match/opening_shapes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

namespace morrow::match {

bool hasThreat(const Opening& opening) {
    static constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    // Every window of five squares on a line through a stone, counted for
    // each player.
    for (const Point& stone : opening)
        for (const auto& step : kSteps)
            for (int shift = -4; shift <= 0; ++shift) {
                int count[2] = {0, 0};
                for (int k = 0; k < 5; ++k) {
                    const Point cell{stone.x + (shift + k) * step[0], stone.y + (shift + k) * step[1]};
                    const auto found = std::find(opening.begin(), opening.end(), cell);
                    if (found != opening.end()) ++count[(found - opening.begin()) % 2];
                }
                // With black on 7,7, 8,7 and 10,7, the window from x = 7 to 11 counts 3 to 0; a
                // white stone on 9,7 lies in every window that holds all three, so they no longer
                // count.
                if ((count[0] >= 3 && count[1] == 0) || (count[1] >= 3 && count[0] == 0)) return true;
            }
    return false;
}

std::string shapeKey(const Opening& opening) {
    std::string best;
    for (int symmetry = 0; symmetry < 8; ++symmetry) {
        // The eight symmetries of the square: an optional swap of the axes,
        // then an optional reflection of each.
        std::array<std::vector<Point>, 2> stones;
        int minX = INT_MAX;
        int minY = INT_MAX;
        for (std::size_t i = 0; i < opening.size(); ++i) {
            Point p = opening[i];
            if (symmetry & 4) std::swap(p.x, p.y);
            if (symmetry & 1) p.x = -p.x;
            if (symmetry & 2) p.y = -p.y;
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            stones[i % 2].push_back(p);
        }
        std::string key;
        for (auto& colour : stones) {
            for (Point& p : colour) p = {p.x - minX, p.y - minY};
            std::sort(colour.begin(), colour.end());
            for (const Point& p : colour) key += std::to_string(p.x) + ',' + std::to_string(p.y) + ' ';
            key += '/';
        }
        // The smallest of the eight texts stands for them all. Black 7,7 and white 8,7 give "0,0
        // /1,0 /" unturned, but "0,0 /0,1 /" with the axes swapped is smaller.
        if (best.empty() || key < best) best = key;
    }
    return best;
}

}  // namespace morrow::match
