#include "board/evaluation_description.h"

#include <cstddef>
#include <vector>

namespace morrow {

namespace {

// The rules by the names the tools give them.
constexpr struct {
    Rule rule;
    const char* name;
} kRuleNames[] = {
    {Rule::Freestyle, "freestyle"}, {Rule::ExactFive, "exact5"}, {Rule::Renju, "renju"}, {Rule::Caro, "caro"}};

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

}  // namespace

std::string describeEvaluation(const NetworkWeights* chosen) {
    std::vector<std::string> served, others;
    for (const auto& [rule, name] : kRuleNames) (networkFor(chosen, rule) ? served : others).push_back(name);
    if (served.empty()) return "hand-written";
    std::string text = chosen == builtInNetwork() ? "the built-in network" : "the network of " + chosen->source;
    text += " for " + listed(served);
    if (!others.empty()) text += ", hand-written for " + listed(others);
    return text;
}

std::string evaluationOfRule(const NetworkWeights* chosen, Rule rule) {
    const NetworkWeights* network = networkFor(chosen, rule);
    if (!network) return "the hand-written evaluation";
    return network == builtInNetwork() ? "the built-in network" : "a network file";
}

}  // namespace morrow
