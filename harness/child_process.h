// Starts a program (an engine) as a child process with its standard input
// and output on pipes. POSIX.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace morrow::harness {

struct EngineChild {
    pid_t pid = -1;  // -1 when the child could not be started
    int input = -1;  // write end of the engine's standard input
    int output = -1; // read end of the engine's standard output
};

// Starts a program (the first word, found through PATH when it names no
// folder) with the words after it as its arguments, in the given working
// directory. addressSpaceBytes, when not 0, caps the child's address space:
// a machine that cannot give more memory than that.
EngineChild startChildProcess(std::vector<std::string> commandLine, const std::filesystem::path& workingDirectory,
                              std::uint64_t addressSpaceBytes = 0);

}  // namespace morrow::harness
