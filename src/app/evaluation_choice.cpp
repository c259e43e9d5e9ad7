#include "app/evaluation_choice.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/network.h"
#include "platform/files.h"

namespace morrow {

namespace {

// The weights of the file, or nullptr with the reason in error.
std::unique_ptr<NetworkWeights> readWeightsFile(const std::string& path, std::string& error) {
    std::FILE* file = openFileForReading(path);
    if (!file) {
        error = "cannot be read";
        return nullptr;
    }
    std::vector<std::byte> bytes;
    std::byte buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) != 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    auto weights = std::make_unique<NetworkWeights>();
    if (!readNetworkWeights(bytes, *weights, error)) return nullptr;
    return weights;
}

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

EvaluationChoice chooseEvaluation(const CommandLineOptions& options, std::ostream& errors) {
    EvaluationChoice choice;
    const NetworkWeights* weights = nullptr;
    if (!options.weightsPath.empty()) {
        std::string error;
        choice.readWeights = readWeightsFile(options.weightsPath, error);
        weights = choice.readWeights.get();
        if (!weights) {
            errors << "WEIGHTS " << options.weightsPath << ": " << error << "; the built-in network plays instead"
                   << std::endl;
            weights = builtInNetwork();
        }
    } else if (options.network || options.policy) {
        weights = builtInNetwork();
    }
    if (!weights) return choice;
    choice.use = {.weights = weights, .value = !options.policy, .policy = !options.noPolicy};
    if (options.policy && !weights->hasPolicy())
        errors << "POLICY: the network has no policy head; the moves are ordered without one" << std::endl;
    return choice;
}

std::string describeEvaluation(const EvaluationChoice& choice, const CommandLineOptions& options) {
    const NetworkUse& use = choice.use;
    const bool policy = use.policy && use.weights && use.weights->hasPolicy();
    std::vector<std::string> served, others;
    for (const auto& [rule, name] : kRuleNames)
        (networkFor(use.weights, rule) && (use.value || policy) ? served : others).push_back(name);
    if (served.empty()) return "hand-written";
    const std::string network =
        use.weights == builtInNetwork() ? "the built-in network" : "the network of " + options.weightsPath;
    std::string text = !use.value ? "hand-written with the policy of " + network
                       : policy   ? network + " and its policy"
                                  : network;
    text += " for " + listed(served);
    if (!others.empty()) text += ", hand-written for " + listed(others);
    return text;
}

}  // namespace morrow
