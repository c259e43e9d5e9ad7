// Checks the shape of the ABOUT line: six key="value" fields in a fixed
// order, separated by a comma and a blank. Header-only.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morrow::test {

// The fields of a 'key="value", key="value"' text; empty when the text has
// any other shape.
inline std::vector<std::pair<std::string, std::string>> aboutFields(std::string_view line) {
    std::vector<std::pair<std::string, std::string>> fields;
    while (!line.empty()) {
        const std::size_t open = line.find("=\"");
        if (open == std::string_view::npos) return {};
        const std::size_t close = line.find('"', open + 2);
        if (close == std::string_view::npos) return {};
        fields.emplace_back(line.substr(0, open), line.substr(open + 2, close - open - 2));
        line.remove_prefix(close + 1);
        if (!line.empty()) {
            if (!line.starts_with(", ")) return {};
            line.remove_prefix(2);
        }
    }
    return fields;
}

inline bool isWord(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

// The variant: the rule in force and the evaluation that plays it.
inline bool isAboutVariant(std::string_view variant) {
    for (std::string_view rule : {"ExactFive", "Freestyle", "Renju"}) {
        for (std::string_view evaluation : {"the hand-written evaluation", "the built-in network", "a network file"}) {
            if (variant == std::string(rule) + " with " + std::string(evaluation)) return true;
        }
    }
    return false;
}

// name Morrow; version 1.0.5-branch-revision with eight hex digits; a
// one-word build; the variant of isAboutVariant; some author; a two-letter
// country code.
inline bool isAboutLine(std::string_view line) {
    const auto fields = aboutFields(line);
    if (fields.size() != 6) return false;
    const char* const keys[] = {"name", "version", "build", "variant", "author", "country"};
    for (int i = 0; i < 6; ++i) {
        if (fields[i].first != keys[i]) return false;
    }
    const std::string& version = fields[1].second;
    const std::size_t lastHyphen = version.rfind('-');
    if (!version.starts_with("1.0.5-") || lastHyphen == std::string::npos || lastHyphen <= 6 ||
        version.size() - lastHyphen - 1 != 8) {
        return false;
    }
    for (char c : version.substr(lastHyphen + 1)) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
    }
    const std::string& country = fields[5].second;
    return fields[0].second == "Morrow" && isWord(fields[2].second) && isAboutVariant(fields[3].second) &&
           !fields[4].second.empty() && country.size() == 2 && std::isupper(static_cast<unsigned char>(country[0])) &&
           std::isupper(static_cast<unsigned char>(country[1]));
}

}  // namespace morrow::test
