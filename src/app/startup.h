#pragma once

namespace morrow {

// Runs the whole engine process: command-line words, start-up, the command
// loop (or the benchmark) and shutdown. Returns the process exit status.
int runEngine(int argc, char** argv);

}  // namespace morrow
