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
    if (!options.weightsPath.empty()) {
        std::string error;
        choice.readWeights = readWeightsFile(options.weightsPath, error);
        choice.network = choice.readWeights.get();
        if (!choice.network) {
            errors << "WEIGHTS " << options.weightsPath << ": " << error << "; the built-in network plays instead"
                   << std::endl;
            choice.network = builtInNetwork();
        }
        return choice;
    }
    if (options.network) choice.network = builtInNetwork();
    return choice;
}

std::string describeEvaluation(const EvaluationChoice& choice, const CommandLineOptions& options) {
    std::vector<std::string> served, others;
    for (const auto& [rule, name] : kRuleNames) (networkFor(choice.network, rule) ? served : others).push_back(name);
    if (served.empty()) return "hand-written";
    std::string text =
        choice.network == builtInNetwork() ? "the built-in network" : "the network of " + options.weightsPath;
    text += " for " + listed(served);
    if (!others.empty()) text += ", hand-written for " + listed(others);
    return text;
}

}  // namespace morrow
