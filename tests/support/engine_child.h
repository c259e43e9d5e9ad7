// Starts the real engine program as a child process with its standard input
// and output on pipes. Header-only; POSIX.
#pragma once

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

// addressSpaceBytes, when not 0, caps the child's address space: a machine
// that cannot give more memory than that.
inline EngineChild startEngineChild(const std::filesystem::path& workingDirectory,
                                    std::vector<std::string> arguments, std::uint64_t addressSpaceBytes = 0) {
    EngineChild child;
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0) return child;
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return child;
    }
    std::vector<std::string> argStrings{MORROW_ENGINE_PATH};
    for (auto& a : arguments) argStrings.push_back(std::move(a));
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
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
        execv(argv[0], argv.data());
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

}  // namespace morrow::test
