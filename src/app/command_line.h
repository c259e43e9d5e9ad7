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
    bool policy = false;       // POLICY: the hand-written evaluation, the moves ordered by the network's policy
    bool noPolicy = false;     // NOPOLICY: the moves ordered without the network's policy
    std::string weightsPath;   // WEIGHTS path, verbatim: the network of this weight file, not the built-in one
    bool help = false;         // --help, -h: list the words and end
    bool version = false;      // --version: name, version and build, and end
    std::string error;         // why the words cannot be followed (an unknown word, a value missing); empty when they can
};

// Words are compared without regard to case; the log-level words TRACE,
// DEBUG, INFO, WARN and ERROR are taken and ignored. The first word that is
// none of the words, or one that lacks its value, sets error, and so do
// words that contradict each other (POLICY with NETWORK or NOPOLICY).
CommandLineOptions parseCommandLine(const std::vector<std::string>& words);

// The --help text: a usage line, then one line per word.
std::string commandLineHelp();

}  // namespace morrow
