/*
 * Turns text into stones and back: readOpenings passes each line to parseOpening, which splits it
 * at blanks and gives each word to parsePoint. A failure at any level rejects the whole line.
 * Board size plays no part in parsing; fitsBoard tests it separately.
 */
#include "harness/openings.h"

#include <climits>
#include <set>

#include "harness/number_text.h"

namespace morrow::harness {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A coordinate: an unsigned reading refuses a sign, and the value must fit an int.
std::optional<int> coordinateOf(std::string_view text) {
    const std::optional<unsigned> value = readNumber<unsigned>(text);
    if (!value || *value > INT_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace

std::optional<Point> parsePoint(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::optional<int> x = coordinateOf(text.substr(0, comma));
    // A second comma stays in this part, so "1,2,3" fails when "2,3" is read as a number.
    const std::optional<int> y = coordinateOf(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

std::optional<Opening> parseOpening(std::string_view line) {
    Opening opening;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && isBlank(line[at])) ++at;
        if (at == line.size()) break;
        std::size_t end = at;
        while (end < line.size() && !isBlank(line[end])) ++end;
        const std::optional<Point> point = parsePoint(line.substr(at, end - at));
        if (!point) return std::nullopt;
        opening.push_back(*point);
        at = end;
    }
    // A line of blanks alone gives nothing rather than an empty opening.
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
    // Skipped lines count too, so the number in an error matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::optional<Opening> opening = parseOpening(line);
        if (!opening) {
            // Reading stops here, but the openings before the bad line stay in the result.
            read.error = "line " + std::to_string(number) + ": not a list of x,y stones: " + line;
            return read;
        }
        read.openings.push_back(std::move(*opening));
    }
    return read;
}

bool fitsBoard(const Opening& opening, int size) {
    std::set<Point> taken;
    // Only the upper bounds are tested, since parsePoint yields no negative values. On size 15,
    // "14,14" fits and "15,0" does not; insert reports a repeated square.
    for (const Point& p : opening)
        if (p.x >= size || p.y >= size || !taken.insert(p).second) return false;
    return true;
}

}  // namespace morrow::harness
