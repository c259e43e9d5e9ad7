// The real engine program as a child process driven line by line: send a
// command, read the answer with a deadline, as a board manager does.
// Header-only; POSIX.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/engine_child.h"

namespace morrow::test {

// A move line of the engine: "x,y" in decimal.
inline bool isMoveLine(std::string_view line, int* x = nullptr, int* y = nullptr) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == line.size() || comma > 3 ||
        line.size() - comma - 1 > 3)
        return false;
    int values[2] = {0, 0};
    const std::string_view parts[2] = {line.substr(0, comma), line.substr(comma + 1)};
    for (int i = 0; i < 2; ++i)
        for (const char c : parts[i]) {
            if (c < '0' || c > '9') return false;
            values[i] = values[i] * 10 + (c - '0');
        }
    if (x) *x = values[0];
    if (y) *y = values[1];
    return true;
}

class InteractiveEngine {
public:
    using Clock = std::chrono::steady_clock;

    // Drives a child already started (startChildProcess).
    explicit InteractiveEngine(const EngineChild& child) : pid_(child.pid), input_(child.input), output_(child.output) {}

#ifdef MORROW_ENGINE_PATH
    explicit InteractiveEngine(const std::filesystem::path& workingDirectory, std::vector<std::string> arguments = {},
                               std::uint64_t addressSpaceBytes = 0)
        : InteractiveEngine(startEngineChild(workingDirectory, std::move(arguments), addressSpaceBytes)) {}
#endif

    ~InteractiveEngine() {
        closeInput();
        if (output_ >= 0) close(output_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    InteractiveEngine(const InteractiveEngine&) = delete;
    InteractiveEngine& operator=(const InteractiveEngine&) = delete;

    bool started() const { return pid_ > 0 && input_ >= 0 && output_ >= 0; }
    pid_t pid() const { return pid_; }

    void send(std::string_view line) {
        if (input_ < 0) return;
        std::string text(line);
        text += '\n';
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = write(input_, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            written += static_cast<std::size_t>(n);
        }
    }

    // The next line the engine prints, or nothing when the deadline passes
    // or the engine closes its output first. A line already there when the
    // deadline has passed is still read.
    std::optional<std::string> readLine(Clock::time_point deadline) {
        for (;;) {
            const std::size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            if (output_ < 0) return std::nullopt;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd fd{output_, POLLIN, 0};
            const int ready = poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(left, 0)));
            if (ready <= 0) {
                if (left <= 0) return std::nullopt;
                continue;
            }
            char chunk[4096];
            const ssize_t n = read(output_, chunk, sizeof chunk);
            if (n > 0) {
                buffer_.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(output_);
                output_ = -1;
            }
        }
    }

    std::optional<std::string> readLine(std::chrono::milliseconds timeout) { return readLine(Clock::now() + timeout); }

    // Every line printed until the deadline passes or the output closes.
    std::vector<std::string> readUntilQuiet(std::chrono::milliseconds quiet) {
        std::vector<std::string> lines;
        while (auto line = readLine(quiet)) lines.push_back(std::move(*line));
        return lines;
    }

    // The engine closed its output: it has ended (or crashed).
    bool outputClosed() const { return output_ < 0; }

    void closeInput() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    // Waits for the process to end by itself; its exit status, or -1 when it
    // did not end in time (it is then killed) or ended by a signal.
    int waitForExit(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        int status = 0;
        while (pid_ > 0 && !exited_) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (Clock::now() >= deadline) return -1;
            usleep(1000);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool exited_ = false;
    std::string buffer_;
};

}  // namespace morrow::test
