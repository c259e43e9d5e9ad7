// Starts the real engine program as a child process with its standard input
// and output on pipes. Header-only; POSIX.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morrow::test {

// Whether the tests run under the sanitizers (slower engine: fewer and
// shorter games, wider tolerances and deadlines).
inline bool sanitizedBuild() {
    const char* flag = std::getenv("MORROW_SANITIZED");
    return flag != nullptr && std::string_view(flag) == "1";
}

struct EngineChild {
    pid_t pid = -1;  // -1 when the child could not be started
    int input = -1;  // write end of the engine's standard input
    int output = -1; // read end of the engine's standard output
};

// Starts a program (the first word, found through PATH when it names no
// folder) with the words after it as its arguments, in the given working
// directory. addressSpaceBytes, when not 0, caps the child's address space:
// a machine that cannot give more memory than that.
inline EngineChild startChildProcess(std::vector<std::string> commandLine,
                                     const std::filesystem::path& workingDirectory,
                                     std::uint64_t addressSpaceBytes = 0) {
    EngineChild child;
    if (commandLine.empty()) return child;
    // A write to a child that has ended must not end the caller.
    signal(SIGPIPE, SIG_IGN);
    int toChild[2];
    int fromChild[2];
    // Close-on-exec: a child started later (another engine of a match) must
    // not hold these pipes open, or this child would never see its input end.
    if (pipe2(toChild, O_CLOEXEC) != 0) return child;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return child;
    }
    std::vector<char*> argv;
    for (auto& a : commandLine) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        if (chdir(workingDirectory.c_str()) != 0) _exit(127);
        if (addressSpaceBytes != 0) {
            const rlimit limit{addressSpaceBytes, addressSpaceBytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return child;
    }
    child.pid = pid;
    child.input = toChild[1];
    child.output = fromChild[0];
    return child;
}

#ifdef MORROW_ENGINE_PATH
// The engine program of this build, with the given arguments.
inline EngineChild startEngineChild(const std::filesystem::path& workingDirectory,
                                    std::vector<std::string> arguments, std::uint64_t addressSpaceBytes = 0) {
    arguments.insert(arguments.begin(), MORROW_ENGINE_PATH);
    return startChildProcess(std::move(arguments), workingDirectory, addressSpaceBytes);
}
#endif

}  // namespace morrow::test
