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

struct ChildOptions {
    // When not 0, caps the child's address space: a machine that cannot give
    // more memory than that.
    std::uint64_t addressSpaceBytes = 0;
    // Where the child's standard error goes (the file is made anew); empty
    // for the caller's standard error.
    std::filesystem::path errorFile;
    // The terminal's interrupt (Ctrl-C) does not reach the child, so that a
    // caller that catches it ends its children itself.
    bool ignoreInterrupt = false;
};

// Starts a program (the first word, found through PATH when it names no
// folder) with the words after it as its arguments, in the given working
// directory. The child starts with no signal blocked, whatever the caller's
// thread had blocked.
EngineChild startChildProcess(std::vector<std::string> commandLine, const std::filesystem::path& workingDirectory,
                              const ChildOptions& options = {});

}  // namespace morrow::harness
