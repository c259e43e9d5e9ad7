/*
 * Turns openings into text and back, reads whole files of them, and checks a stone list for fit,
 * threats and shape. readOpenings passes every line that is neither blank nor a comment to
 * parseOpening, which knows no board size; the upper bounds and doubled stones are left to
 * fitsBoard. The threat and shape tests read colours from index parity, so the order of the stones
 * must survive every step.
 */
#include "match/openings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <set>

namespace morrow::match {

namespace {

std::optional<int> readNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be one number: "7a" stops short of the end, an empty text or an
    // overflow sets the error, and "-3" parses but is refused as negative.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// The carriage return counts as a blank so that lines ending in CR LF parse like the others.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::optional<Opening> parseOpening(std::string_view line) {
    Opening opening;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at == line.size()) break;
        std::size_t end = at;
        while (end < line.size() && !isBlank(line[end])) ++end;
        const std::string_view word = line.substr(at, end - at);
        const std::size_t comma = word.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        const std::optional<int> x = readNumber(word.substr(0, comma));
        // Only the first comma splits the word, so "7,8,9" leaves "8,9" for y, which readNumber
        // refuses.
        const std::optional<int> y = readNumber(word.substr(comma + 1));
        if (!x || !y) return std::nullopt;
        opening.push_back({*x, *y});
        at = end;
    }
    if (opening.empty()) return std::nullopt;
    return opening;
}

std::string formatStones(const Opening& opening) {
    std::string text;
    for (const Point& p : opening) {
        if (!text.empty()) text += ' ';
        text += std::to_string(p.x) + ',' + std::to_string(p.y);
    }
    return text;
}

OpeningsRead readOpenings(std::istream& in) {
    OpeningsRead read;
    std::string line;
    // The count advances on skipped lines too, so an error names the line's true place in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::optional<Opening> opening = parseOpening(line);
        if (!opening) {
            // Reading stops at the first bad line, and the openings before it stay in the result;
            // error has to be checked before they are used.
            read.error = "line " + std::to_string(number) + ": not a list of x,y stones: " + line;
            return read;
        }
        read.openings.push_back(std::move(*opening));
    }
    return read;
}

// Tests upper bounds only, relying on coordinates that are not negative, as parseOpening
// guarantees. On size 15, 14 fits and 15 does not; a repeated stone fails at the insertion.
bool fitsBoard(const Opening& opening, int size) {
    std::set<Point> taken;
    for (const Point& p : opening)
        if (p.x >= size || p.y >= size || !taken.insert(p).second) return false;
    return true;
}

bool hasThreat(const Opening& opening) {
    static constexpr int kSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    // Every window of five squares on a line through a stone, counted for
    // each player.
    for (const Point& stone : opening)
        for (const auto& step : kSteps)
            for (int shift = -4; shift <= 0; ++shift) {
                // The five shifts put the stone at each place of the window in turn, so no window
                // holding it is missed.
                int count[2] = {0, 0};
                for (int k = 0; k < 5; ++k) {
                    const Point cell{stone.x + (shift + k) * step[0], stone.y + (shift + k) * step[1]};
                    const auto found = std::find(opening.begin(), opening.end(), cell);
                    if (found != opening.end()) ++count[(found - opening.begin()) % 2];
                }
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
        // Both colours share one minimum, which keeps their places relative to each other when the
        // shape is moved to the origin.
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
            // Sorting within a colour drops the order of play, while the '/' after each colour
            // keeps black's stones apart from white's.
            std::sort(colour.begin(), colour.end());
            for (const Point& p : colour) key += std::to_string(p.x) + ',' + std::to_string(p.y) + ' ';
            key += '/';
        }
        if (best.empty() || key < best) best = key;
    }
    return best;
}

}  // namespace morrow::match
