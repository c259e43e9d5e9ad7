/*
 * Looks rule names and INFO RULE numbers up in either direction by walking kRuleNames, so a row
 * added to that table is read, printed and offered without a change here.
 */
#include "harness/rule_names.h"

#include <algorithm>

namespace morrow::harness {

namespace {

bool sameWord(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<int> readRule(std::string_view text) {
    // A number has to match its plain decimal text: "4" and "RENJU" both give 4, while "04" or "
    // 4" gives nothing.
    for (const RuleName& rule : kRuleNames)
        if (sameWord(text, rule.name) || text == std::to_string(rule.infoRule)) return rule.infoRule;
    return std::nullopt;
}

std::string ruleName(int infoRule) {
    for (const RuleName& rule : kRuleNames)
        if (rule.infoRule == infoRule) return std::string(rule.name);
    return std::to_string(infoRule);
}

std::string ruleChoices() {
    std::string names;
    std::string numbers;
    for (std::size_t i = 0; i < kRuleNames.size(); ++i) {
        // The last name is joined by " or ", the ones between by a comma.
        const char* separator = i == 0 ? "" : i + 1 == kRuleNames.size() ? " or " : ", ";
        names += separator + std::string(kRuleNames[i].name);
        numbers += separator + std::to_string(kRuleNames[i].infoRule);
    }
    return names + " (INFO RULE " + numbers + ")";
}

}  // namespace morrow::harness
