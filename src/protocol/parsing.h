// Text helpers of the command protocol: trimming, upper-casing, the number
// list that every command argument goes through, and coordinate pairs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morrow {

// Characters removed from both ends of a command line.
inline constexpr std::string_view kTrimCharacters = " \t\v\r\n";

std::string_view trimWhitespace(std::string_view text);

// Whether a line of a multi-line command ends its list: it holds "DONE"
// anywhere.
inline bool endsList(std::string_view line) { return line.find("DONE") != std::string_view::npos; }

// Upper-cases the ASCII letters a..z; every other byte stays as it is.
void upperCaseAscii(std::string& text);

// Reads a decimal integer the way the C library's strtoll does: leading
// white space, an optional sign, then digits up to the first non-digit;
// saturates at the 64-bit limits. Gives nothing when no digit follows the
// white space and the sign.
std::optional<std::int64_t> readDecimal(std::string_view text);

// Splits the text at every run of delimiter characters and converts the
// pieces left to right with readDecimal. The list ends at the first piece
// that does not begin with a number; that piece and the rest are ignored.
std::vector<std::int64_t> parseNumberList(std::string_view text, std::string_view delimiters);

struct Coordinates {
    int x;
    int y;
};

// A coordinate pair "x,y": exactly two numbers with 0 <= x < width and
// 0 <= y < height. Gives nothing for any other text.
std::optional<Coordinates> parseCoordinates(std::string_view text, int width, int height);

}  // namespace morrow
