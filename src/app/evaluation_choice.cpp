/*
 * Turns the parsed options into a network and the parts of it to use. A weight file takes
 * precedence over the built-in network, which replaces it when reading fails, after a line on
 * errors. The returned choice owns weights read from a file, and its use points to them, so it
 * must outlive whatever evaluates with them.
 */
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
    weights->source = path;
    return weights;
}

}  // namespace

EvaluationChoice chooseEvaluation(const CommandLineOptions& options, std::ostream& errors) {
    EvaluationChoice choice;
    const NetworkWeights* weights = nullptr;
    if (!options.weightsPath.empty()) {
        std::string error;
        choice.readWeights = readWeightsFile(options.weightsPath, error);
        // The pointer stays valid when the choice is moved, since the weights stay in place on the
        // heap.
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
    // POLICY gives value false and policy true, NETWORK with NOPOLICY the reverse; WEIGHTS alone
    // sets both.
    choice.use = {.weights = weights, .value = !options.policy, .policy = !options.noPolicy};
    if (options.policy && !weights->hasPolicy())
        errors << "POLICY: the network has no policy head; the moves are ordered without one" << std::endl;
    return choice;
}

}  // namespace morrow
