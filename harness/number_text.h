// The tools' one reader of a number written as text: the whole text must be
// the number, in the form std::from_chars reads (decimal digits, a minus
// sign for signed types, and for floating point a fraction and an
// exponent), and fit the type. No blanks, no plus sign, nothing after it.
//
// The engine's own protocol reader (readDecimal in src/protocol/parsing.h)
// is a different reader on purpose: it reads a command argument the way
// managers expect, as strtoll does (leading blanks, a sign, digits up to the
// first non-digit, saturating), where a tool's option or a file field that
// is not exactly a number must be refused.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace morrow::harness {

template <typename Number>
std::optional<Number> readNumber(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace morrow::harness
