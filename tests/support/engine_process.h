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

#include "harness/interactive_engine.h"
#include "support/engine_child.h"

namespace morrow::test {

// A script line that is not sent: the k-th of a script holds the rest of it
// back until the engine has printed its k-th move. END and the end of the
// input stop a search at once, so a script whose search is to run its
// course puts this after the command that starts it.
inline constexpr const char kAwaitMove[] = "<await move>";

struct EngineRun {
    std::vector<std::string> lines;  // stdout split at '\n' (a last unterminated piece included)
    std::string output;              // stdout as it came
    int exitStatus = -1;             // exit code, or -1 when killed or not exited
    bool timedOut = false;
};

// Writes the input (then closes the engine's standard input) while reading
// its output, until the engine closes its output and exits or the deadline
// passes; then the child is killed if still alive. At the k-th kAwaitMove
// line the writing pauses until the output holds k move lines.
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
    const std::string marker = std::string(kAwaitMove) + "\n";
    // Where the text to write next ends: the next marker or the end.
    const auto pieceEnd = [&](std::size_t from) {
        std::size_t at = from;
        while (at < input.size() && input.compare(at, marker.size(), marker) != 0) {
            at = input.find('\n', at);
            at = at == std::string_view::npos ? input.size() : at + 1;
        }
        return at;
    };
    std::size_t written = 0;
    std::size_t writeUntil = pieceEnd(0);
    std::size_t movesAwaited = 0;  // the markers passed, each waiting for its move
    std::size_t movesSeen = 0;
    std::size_t lineStart = 0;  // of the output's first line not yet looked at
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
        if (inputFd >= 0 && written == writeUntil && written < input.size() && movesSeen > movesAwaited) {
            written += marker.size();
            ++movesAwaited;
            writeUntil = pieceEnd(written);
        }
        if (inputFd >= 0 && written == input.size()) {
            close(inputFd);
            inputFd = -1;
        }
        const bool writing = inputFd >= 0 && written < writeUntil;
        pollfd fds[2] = {{child.output, POLLIN, 0}, {inputFd, POLLOUT, 0}};
        const int count = poll(fds, writing ? 2 : 1, static_cast<int>(left.count()));
        if (count < 0) continue;
        if (writing && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(inputFd, input.data() + written, writeUntil - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN) written = writeUntil = input.size();
        }
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(child.output, buffer, sizeof buffer);
            if (n > 0) {
                run.output.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                outputOpen = false;
            }
        }
        for (std::size_t newline; (newline = run.output.find('\n', lineStart)) != std::string::npos;
             lineStart = newline + 1)
            if (harness::isMoveLine(std::string_view(run.output).substr(lineStart, newline - lineStart))) ++movesSeen;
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
