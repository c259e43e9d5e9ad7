// The words given on the engine's command line.
#pragma once

#include <string>
#include <vector>

namespace morrow {

struct CommandLineOptions {
    bool bench = false;      // BENCH: run the benchmark instead of the protocol
    bool pondering = false;  // PONDERING: start with pondering enabled
    int threads = 1;         // THREADS n
    int multiPV = 1;         // MULTIPV n
    std::string databasePath;  // DATABASE path, verbatim
    bool network = false;      // NETWORK: evaluate with the built-in network, not the hand-written evaluation
    std::string weightsPath;   // WEIGHTS path, verbatim: evaluate with the network of this weight file
};

// Words are compared without regard to case; the log-level words TRACE,
// DEBUG, INFO, WARN and ERROR and every unknown word are ignored.
CommandLineOptions parseCommandLine(const std::vector<std::string>& words);

}  // namespace morrow
