// Which evaluation the engine plays with, from its command line.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "app/command_line.h"
#include "board/network.h"

namespace morrow {

// What the searches do with a network (its value, its policy; no network
// for the hand-written evaluation without a policy), and the weights read
// from a file when the choice is one.
struct EvaluationChoice {
    NetworkUse use;
    std::unique_ptr<NetworkWeights> readWeights;
};

// The hand-written evaluation without a policy unless the command line asks
// for a network: NETWORK for the built-in one, WEIGHTS path for one read
// from a file, each for its value and, when it has a policy head, its
// policy; POLICY for its policy alone beside the hand-written evaluation,
// NOPOLICY for none. A file that cannot be read or is not one of this
// engine's network is refused with one line on errors (standard error,
// which managers do not read as an answer), and the built-in network plays;
// POLICY with a network that has no policy head says so in one line.
EvaluationChoice chooseEvaluation(const CommandLineOptions& options, std::ostream& errors);

}  // namespace morrow
