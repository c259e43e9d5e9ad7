// Which evaluation the engine plays with, from its command line.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/command_line.h"
#include "board/network.h"

namespace morrow {

// The network the searches evaluate with, null for the hand-written
// evaluation, and the weights read from a file when the choice is one.
struct EvaluationChoice {
    const NetworkWeights* network = nullptr;
    std::unique_ptr<NetworkWeights> readWeights;
};

// The hand-written evaluation unless the command line asks for a network:
// NETWORK for the built-in one, WEIGHTS path for one read from a file. A file
// that cannot be read or is not one of this engine's network is refused with
// one line on errors (standard error, which managers do not read as an
// answer), and the built-in network plays.
EvaluationChoice chooseEvaluation(const CommandLineOptions& options, std::ostream& errors);

}  // namespace morrow
