/*
 * Turns text into stones and checks them against a board. readOpenings first gathers the lines
 * that matter, then settles one notation for the whole file, and only then parses each line.
 * Offsets are converted to board points at once, so both notations share misfitOf and give the
 * same Opening. The first bad line stops the reading, with the openings before it left in the
 * result.
 */
#include "harness/openings.h"

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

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
    // Splits at the first comma, so "1,2,3" leaves "2,3" as the second number, which readNumber
    // refuses.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::optional<int> x = coordinateOf(text.substr(0, comma));
    const std::optional<int> y = coordinateOf(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

std::optional<Opening> parseOpening(std::string_view line) {
    Opening opening;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && isBlank(line[at])) ++at;
        // Reached after the last stone or after trailing blanks; a line of blanks alone leaves the
        // opening empty and is refused below.
        if (at == line.size()) break;
        std::size_t end = at;
        while (end < line.size() && !isBlank(line[end])) ++end;
        // A blank ends a stone, so "7, 7" yields the piece "7," whose second number is empty, and
        // the whole line is refused.
        const std::optional<Point> point = parsePoint(line.substr(at, end - at));
        if (!point) return std::nullopt;
        opening.push_back(*point);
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

namespace {

bool isOffsetLine(std::string_view line) {
    // One sign anywhere is enough, since parsePoint accepts none. "0,0, 1,1" is told by the comma
    // before a blank, but "1,1" has neither mark.
    return line.find('-') != std::string_view::npos || line.find(", ") != std::string_view::npos ||
           line.find(",\t") != std::string_view::npos;
}

// "dx,dy, dx,dy, ...": every comma-separated field a signed number, blanks
// around it allowed, an even count of them.
std::optional<Opening> parseOffsetOpening(std::string_view line, int size) {
    std::vector<int> numbers;
    for (std::size_t at = 0;;) {
        // With no comma left, npos becomes the line's length, which marks the last field.
        const std::size_t comma = std::min(line.find(',', at), line.size());
        std::string_view field = line.substr(at, comma - at);
        while (!field.empty() && isBlank(field.front())) field.remove_prefix(1);
        while (!field.empty() && isBlank(field.back())) field.remove_suffix(1);
        const std::optional<int> number = readNumber<int>(field);
        // The bound keeps the addition of size / 2 below from overflowing. It is wider than the
        // board, so that a near miss is reported by misfitOf: at size 15 an offset of 8 gives 15,
        // off the board, while 16 is refused here. An empty field is refused too, so a line may
        // not end in a comma.
        if (!number || *number < -size || *number > size) return std::nullopt;
        numbers.push_back(*number);
        if (comma == line.size()) break;
        at = comma + 1;
    }
    if (numbers.size() % 2 != 0) return std::nullopt;
    Opening opening;
    // At size 15 the centre is 7, so "-1,1" becomes (6,8).
    for (std::size_t i = 0; i < numbers.size(); i += 2) opening.push_back({numbers[i] + size / 2, numbers[i + 1] + size / 2});
    return opening;
}

// Why the opening does not fit the board; empty when it does.
std::string misfitOf(const Opening& opening, int size, bool offsets) {
    std::set<Point> taken;
    for (const Point& p : opening) {
        // Taking size / 2 off again shows the offset as the file has it, beside the board point.
        const std::string stone = formatStones({p}) + (offsets ? " (offset " + std::to_string(p.x - size / 2) + "," +
                                                                     std::to_string(p.y - size / 2) + ")"
                                                               : "");
        if (p.x < 0 || p.y < 0 || p.x >= size || p.y >= size)
            return "stone " + stone + " is off the " + std::to_string(size) + " x " + std::to_string(size) + " board";
        if (!taken.insert(p).second) return "stone " + stone + " is on a square taken before";
    }
    return {};
}

}  // namespace

OpeningsRead readOpenings(std::istream& in, int size) {
    std::vector<std::pair<int, std::string>> lines;  // number and text of every opening line
    std::string line;
    // Skipped lines count too, so the number in an error matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.ends_with('\r')) line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        lines.emplace_back(number, std::move(line));
    }
    // The first line that tells the notations apart decides; lines of one
    // stone without a sign tell nothing.
    bool offsets = false;
    // At "7,7" alone the search goes on, "7,7 8,8" ends it with offsets false, and "0,0, 1,1" ends
    // it with offsets true. A line that fits neither notation is passed over here and becomes an
    // error in the next loop.
    for (const auto& [number, text] : lines) {
        if (isOffsetLine(text)) {
            offsets = true;
            break;
        }
        if (const std::optional<Opening> stones = parseOpening(text); stones && stones->size() > 1) break;
    }
    OpeningsRead read;
    for (const auto& [number, text] : lines) {
        const std::string where = "line " + std::to_string(number) + ": ";
        // The choice also covers lines that told nothing: in an offset file of size 15, "7,7"
        // means (14,14).
        std::optional<Opening> opening = offsets ? parseOffsetOpening(text, size) : parseOpening(text);
        if (!opening) {
            read.error = where + (offsets ? "not a list of dx,dy offsets from the centre: " : "not a list of x,y stones: ") +
                         text;
            return read;
        }
        if (const std::string misfit = misfitOf(*opening, size, offsets); !misfit.empty()) {
            read.error = where + misfit;
            return read;
        }
        read.openings.push_back(std::move(*opening));
    }
    return read;
}

// The points are board points already, and the false affects only the wording of the message,
// which is dropped. An empty opening fits.
bool fitsBoard(const Opening& opening, int size) { return misfitOf(opening, size, false).empty(); }

}  // namespace morrow::harness
