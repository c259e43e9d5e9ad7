/*
 * Turns raw command text into trimmed lines, integers and board coordinates. The number readers
 * are layered: parseCoordinates takes its pair from parseNumberList, which cuts out the pieces and
 * hands each one to readDecimal. Bad input comes back as an empty optional or a shorter list, so
 * callers judge an argument by what they received.
 */
#include "protocol/parsing.h"

#include <limits>

namespace morrow {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The white space that strtoll skips before a number.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string_view trimWhitespace(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kTrimCharacters);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kTrimCharacters);
    return text.substr(first, last - first + 1);
}

void upperCaseAscii(std::string& text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

std::optional<std::int64_t> readDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size() || !isDigit(text[i])) return std::nullopt;
    // Accumulate the magnitude as a negative number: the negative range is
    // the larger one, so INT64_MIN itself is read without overflow.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        // Dividing the limit tests for overflow before the step is taken. With value at
        // -922337203685477580, a digit 8 still fits and gives INT64_MIN, while a 9 saturates.
        if (value < (kMin + digit) / 10) return negative ? kMin : kMax;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // A text of 9223372036854775808 without a minus also ends at INT64_MIN, which has no positive
    // counterpart, so negating it would overflow.
    return value == kMin ? kMax : -value;
}

std::vector<std::int64_t> parseNumberList(std::string_view text, std::string_view delimiters) {
    std::vector<std::int64_t> numbers;
    std::size_t start = text.find_first_not_of(delimiters);
    while (start != std::string_view::npos) {
        std::size_t end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos) end = text.size();
        const std::optional<std::int64_t> number = readDecimal(text.substr(start, end - start));
        // "12,x,5" gives just 12, whereas an empty piece is skipped: "7,,8" gives 7 and 8.
        if (!number) break;
        numbers.push_back(*number);
        start = text.find_first_not_of(delimiters, end);
    }
    return numbers;
}

std::optional<Coordinates> parseCoordinates(std::string_view text, int width, int height) {
    const std::vector<std::int64_t> numbers = parseNumberList(text, ",");
    if (numbers.size() != 2) return std::nullopt;
    const std::int64_t x = numbers[0];
    const std::int64_t y = numbers[1];
    // Compared in 64 bits before narrowing: 4294967296 cast to int first would pass as 0.
    if (x < 0 || x >= width || y < 0 || y >= height) return std::nullopt;
    return Coordinates{static_cast<int>(x), static_cast<int>(y)};
}

}  // namespace morrow
