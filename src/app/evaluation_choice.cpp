#include "app/evaluation_choice.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/network.h"
#include "engine/memory_budget.h"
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
} kRuleNames[] = {{Rule::Freestyle, "freestyle"}, {Rule::ExactFive, "exact5"}, {Rule::Renju, "renju"}};

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// The network of the command line: a weight file's, or the built-in one
// (also when the file is refused), or none.
const NetworkWeights* chosenNetworkOf(const CommandLineOptions& options, std::ostream& errors) {
    if (!options.weightsPath.empty()) {
        std::string error;
        // The weights read last live until the process ends (or the next choice).
        static std::unique_ptr<NetworkWeights> read;
        if (std::unique_ptr<NetworkWeights> weights = readWeightsFile(options.weightsPath, error)) {
            read = std::move(weights);
            return read.get();
        }
        errors << "WEIGHTS " << options.weightsPath << ": " << error << "; the built-in network plays instead"
               << std::endl;
        return builtInNetwork();
    }
    return options.network ? builtInNetwork() : nullptr;
}

}  // namespace

std::string describeEvaluation(const CommandLineOptions& options) {
    std::vector<std::string> served, others;
    const NetworkWeights* network = nullptr;
    for (const auto& [rule, name] : kRuleNames) {
        const NetworkWeights* used = networkFor(rule);
        (used ? served : others).push_back(name);
        if (used) network = used;
    }
    if (!network) return "hand-written";
    std::string text = network == builtInNetwork() ? "the built-in network" : "the network of " + options.weightsPath;
    text += " for " + listed(served);
    if (!others.empty()) text += ", hand-written for " + listed(others);
    return text;
}

void chooseEvaluation(const CommandLineOptions& options, std::ostream& errors) {
    const NetworkWeights* network = chosenNetworkOf(options, errors);
    useNetwork(network);
    setMemoryUse(MemoryUse::EvaluationNetwork, network ? networkMemoryBytes(*network) : 0);
}

}  // namespace morrow
