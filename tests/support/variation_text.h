// Reading the variations of the engine's information lines. Header-only.
#pragma once

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace morrow::test {

inline bool isNumber(const std::string& text, std::size_t from = 0) {
    return text.size() > from && text.find_first_not_of("0123456789", from) == std::string::npos;
}

// A move of a variation: "Xh8" or "Oa15" in the plain notation, "h8" in the
// extended one.
inline bool isPvMove(const std::string& token, bool extended) {
    std::size_t at = 0;
    if (!extended) {
        if (token.empty() || (token[0] != 'X' && token[0] != 'O')) return false;
        at = 1;
    }
    return token.size() > at && token[at] >= 'a' && token[at] <= 'o' && isNumber(token, at + 1) &&
           token.size() - at - 1 <= 2;
}

// The expected reply from the last variation, "pv Xh7 Og9 ...": its second move.
inline std::optional<std::pair<int, int>> predictedReply(const std::string& infoLine) {
    const std::size_t pv = infoLine.find(" pv X");
    if (pv == std::string::npos) return std::nullopt;
    std::istringstream in(infoLine.substr(pv + 4));
    std::string first, second;
    in >> first >> second;
    if (!isPvMove(first, false) || !isPvMove(second, false) || second[0] != 'O') return std::nullopt;
    return std::pair{second[1] - 'a', std::stoi(second.substr(2))};
}

}  // namespace morrow::test
