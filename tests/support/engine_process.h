// Runs the real engine program as a child process: feeds it a script on
// standard input and collects every line it prints, with a deadline so that
// a test never hangs. Header-only; POSIX.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_directory.h"

namespace morrow::testing {

struct EngineRun {
    std::vector<std::string> lines;  // stdout split at '\n' (a last unterminated piece included)
    std::string output;              // stdout as it came
    int exitStatus = -1;             // exit code, or -1 when killed or not exited
    bool timedOut = false;
};

// Writes the input (then closes the engine's standard input) while reading
// its output, until the engine closes its output and exits or the deadline
// passes; then the child is killed if still alive.
inline EngineRun runEngineProcess(std::string_view input, const std::filesystem::path& workingDirectory,
                                  std::vector<std::string> arguments = {},
                                  std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    EngineRun run;
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0) return run;
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return run;
    }
    std::vector<std::string> argStrings;
    argStrings.push_back(MORROW_ENGINE_PATH);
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
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        return run;
    }
    // A write to an engine that has already exited must not kill the test.
    signal(SIGPIPE, SIG_IGN);
    fcntl(toChild[1], F_SETFL, O_NONBLOCK);

    const auto end = std::chrono::steady_clock::now() + deadline;
    std::size_t written = 0;
    int inputFd = toChild[1];
    if (input.empty()) {
        close(inputFd);
        inputFd = -1;
    }
    bool outputOpen = true;
    char buffer[65536];
    while (outputOpen) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            break;
        }
        pollfd fds[2] = {{fromChild[0], POLLIN, 0}, {inputFd, POLLOUT, 0}};
        const int count = poll(fds, inputFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (count < 0) continue;
        if (inputFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(inputFd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN) written = input.size();
            if (written == input.size()) {
                close(inputFd);
                inputFd = -1;
            }
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
            if (n > 0) {
                run.output.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                outputOpen = false;
            }
        }
    }
    if (inputFd >= 0) close(inputFd);
    close(fromChild[0]);

    int status = 0;
    pid_t done = 0;
    while (!run.timedOut && (done = waitpid(pid, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            run.timedOut = true;
            break;
        }
        usleep(1000);
    }
    if (done != pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        run.exitStatus = WEXITSTATUS(status);
    }

    std::size_t start = 0;
    while (start < run.output.size()) {
        std::size_t newline = run.output.find('\n', start);
        if (newline == std::string::npos) newline = run.output.size();
        run.lines.push_back(run.output.substr(start, newline - start));
        start = newline + 1;
    }
    return run;
}

// Joins lines with '\n' after each: a script for runEngineProcess.
inline std::string script(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace morrow::testing
