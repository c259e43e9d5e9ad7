// The rules by the names every tool takes (--rule, --rules): freestyle,
// exact5, renju and caro, or the protocol's INFO RULE numbers of the same
// rules (0, 1, 4, 8) where a number is expected, in any case. Every tool
// that takes a rule plays each of them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace morrow::harness {

struct RuleName {
    std::string_view name;
    int infoRule;  // the INFO RULE value the engines are sent
    std::string_view meaning;
};

inline constexpr std::array<RuleName, 4> kRuleNames = {{
    {"freestyle", 0, "five or more in a row wins"},
    {"exact5", 1, "exactly five wins, an overline does not"},
    {"renju", 4, "black wins by exactly five and may not make an overline, a double four or a double three"},
    {"caro", 8, "a five blocked at both ends does not win"},
}};

// The INFO RULE value of a rule's name or number; nothing for any other text.
std::optional<int> readRule(std::string_view text);

// The name of an INFO RULE value of the table; for any other value the
// number as text.
std::string ruleName(int infoRule);

// The words a rule option takes, for its help and its refusals:
// "freestyle, exact5, renju or caro (INFO RULE 0, 1, 4 or 8)".
std::string ruleChoices();

}  // namespace morrow::harness
