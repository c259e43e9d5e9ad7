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

}  // namespace morrow
