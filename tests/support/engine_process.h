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
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/engine_child.h"

namespace morrow::test {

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
    const harness::EngineChild child = startEngineChild(workingDirectory, std::move(arguments));
    if (child.pid < 0) return run;
    const pid_t pid = child.pid;
    fcntl(child.input, F_SETFL, O_NONBLOCK);

    // Under ThreadSanitizer the engine alone takes seconds to start.
    const auto end = std::chrono::steady_clock::now() + (sanitizedBuild() ? 3 * deadline : deadline);
    std::size_t written = 0;
    int inputFd = child.input;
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
        pollfd fds[2] = {{child.output, POLLIN, 0}, {inputFd, POLLOUT, 0}};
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
            const ssize_t n = read(child.output, buffer, sizeof buffer);
            if (n > 0) {
                run.output.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                outputOpen = false;
            }
        }
    }
    if (inputFd >= 0) close(inputFd);
    close(child.output);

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

// The lists one after another: a script put together from its parts.
inline std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Joins lines with '\n' after each: a script for runEngineProcess.
inline std::string script(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace morrow::test
