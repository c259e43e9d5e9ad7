// Points and lists of stones as the tools write them: a point is "x,y" in
// decimal, column and row from 0; an opening is a few stones to start a game
// from, in the order they were played, black first. An openings file holds
// one opening per line, in either of two notations:
//   - the tools' own: x,y pairs separated by blanks ("7,7 8,8 6,8");
//   - the offset notation of other match runners: signed offsets from the
//     centre separated by a comma and a blank ("0,0, 1,1, -1,1"), where
//     (dx, dy) is the square (dx + size / 2, dy + size / 2).
// Blank lines and lines beginning with '#' are skipped, and lines may end in
// CR LF.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morrow::harness {

struct Point {
    int x = 0;
    int y = 0;
    friend auto operator<=>(const Point&, const Point&) = default;
};

// "x,y": two numbers of decimal digits only (no sign, no blanks) joined by
// one comma; nothing for any other text.
std::optional<Point> parsePoint(std::string_view text);

using Opening = std::vector<Point>;  // play order; even indices are black's stones

// One line of an openings file; nothing when it is not a list of x,y pairs.
std::optional<Opening> parseOpening(std::string_view line);
std::string formatStones(const Opening& opening);

struct OpeningsRead {
    std::vector<Opening> openings;
    std::string error;  // the first bad line ("line 12: ..."); empty when all were read
};

// Reads the openings of a size x size board. A file is in the offset
// notation when its first line that tells has a minus sign or a comma
// followed by a blank, in the tools' own when that line has two stones
// separated by blanks (and when no line tells). A line that is not an opening of the
// file's notation, or whose stones are not all on the board on squares of
// their own, is the error.
OpeningsRead readOpenings(std::istream& in, int size);

// Every stone on a size x size board and no square taken twice.
bool fitsBoard(const Opening& opening, int size);

}  // namespace morrow::harness
