// The one output operation: every line the engine prints goes through
// sendLine, which formats its parts into one text and writes it whole.
#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace morrow {

namespace detail {

inline void appendPart(std::string& line, std::string_view text) { line.append(text); }

template <std::integral Integer>
    requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>)
void appendPart(std::string& line, Integer value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, result.ptr);
}

}  // namespace detail

// Texts and integers (in decimal), one after another with no separators.
template <typename... Parts>
std::string formatLine(const Parts&... parts) {
    static_assert(sizeof...(Parts) >= 1 && sizeof...(Parts) <= 10, "a line has one to ten parts");
    std::string line;
    (detail::appendPart(line, parts), ...);
    return line;
}

// Writes the text and a newline to standard output with one write, then
// flushes. Lines of different threads therefore never interleave.
void writeLine(std::string line);

template <typename... Parts>
void sendLine(const Parts&... parts) {
    writeLine(formatLine(parts...));
}

}  // namespace morrow
