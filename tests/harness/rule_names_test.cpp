// The tools' one rule vocabulary: names in any case and the protocol's INFO
// RULE numbers of the same rules, nothing else.
#include "harness/rule_names.h"

#include <gtest/gtest.h>

namespace morrow::harness {
namespace {

TEST(RuleNames, NamesAndInfoRuleNumbersReadAsTheInfoRuleValue) {
    struct Case {
        const char* text;
        std::optional<int> infoRule;
    };
    const Case cases[] = {
        {"freestyle", 0}, {"exact5", 1}, {"renju", 4}, {"caro", 8},
        {"Freestyle", 0}, {"EXACT5", 1}, {"0", 0},     {"1", 1},
        {"4", 4},         {"8", 8},
        // Other bit sums of INFO RULE, other spellings and near misses are refused.
        {"2", std::nullopt}, {"3", std::nullopt}, {"5", std::nullopt}, {"01", std::nullopt},
        {"-1", std::nullopt}, {"exact-five", std::nullopt}, {"exact", std::nullopt}, {" renju", std::nullopt},
        {"renju ", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(readRule(c.text), c.infoRule) << '"' << c.text << '"';
}

TEST(RuleNames, EveryRuleIsNamedBackAndListedInTheChoices) {
    for (const RuleName& rule : kRuleNames) {
        EXPECT_EQ(ruleName(rule.infoRule), rule.name);
        EXPECT_EQ(readRule(ruleName(rule.infoRule)), rule.infoRule);
    }
    EXPECT_EQ(ruleName(3), "3");
    EXPECT_EQ(ruleChoices(), "freestyle, exact5, renju or caro (INFO RULE 0, 1, 4 or 8)");
}

}  // namespace
}  // namespace morrow::harness
