/*
 * Turns a choice of network use into English, either across the four rules or for one of them.
 * Both public functions put the choice through the same test, whether its value or its policy is
 * used, and then ask which network serves the rule. Rules failing either step are reported as
 * hand-written.
 */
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
    // The first name takes no separator even when it is also the last, so a single name stands
    // alone.
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// Whether the choice keeps the network at all: for its value or its policy.
bool keepsNetwork(const NetworkUse& use) {
    // A policy-only choice counts only if the weights hold a policy; a value choice passes here
    // without a look at the weights.
    return use.value || (use.policy && use.weights && use.weights->hasPolicy());
}

std::string networkName(const NetworkWeights* network) {
    return network == builtInNetwork() ? "the built-in network" : "the network of " + network->source;
}

}  // namespace

std::string describeEvaluation(const NetworkUse& use) {
    const bool policy = use.policy && use.weights && use.weights->hasPolicy();
    std::vector<std::string> served, others;
    for (const auto& [rule, name] : kRuleNames)
        (networkFor(use.weights, rule) && keepsNetwork(use) ? served : others).push_back(name);
    if (served.empty()) return "hand-written";
    const std::string network = networkName(use.weights);
    // Without the value, a served rule can only have passed keepsNetwork through its policy, so
    // the policy needs no second test here.
    std::string text = !use.value ? "hand-written with the policy of " + network
                       : policy   ? network + " and its policy"
                                  : network;
    text += " for " + listed(served);
    if (!others.empty()) text += ", hand-written for " + listed(others);
    return text;
}

std::string evaluationOfRule(const NetworkUse& use, Rule rule) {
    const NetworkWeights* network = keepsNetwork(use) ? networkFor(use.weights, rule) : nullptr;
    if (!network) return "the hand-written evaluation";
    const std::string name = network == builtInNetwork() ? "the built-in network" : "a network file";
    if (!use.value) return "the hand-written evaluation with the policy of " + name;
    return use.policy && network->hasPolicy() ? name + " and its policy" : name;
}

}  // namespace morrow
