/*
 * Drives the engine over its two pipes: send writes whole lines to its input, and readLine
 * collects output bytes in buffer_ and hands them out one line at a time. A descriptor of -1 marks
 * a closed pipe, which later calls check before using it. The destructor ends the engine if
 * waitForExit has not already collected it.
 */
#include "harness/interactive_engine.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "harness/openings.h"

namespace morrow::harness {

bool isMoveLine(std::string_view line, int* x, int* y) {
    const std::optional<Point> point = parsePoint(line);
    if (!point) return false;
    if (x) *x = point->x;
    if (y) *y = point->y;
    return true;
}

InteractiveEngine::~InteractiveEngine() {
    closeInput();
    if (output_ >= 0) close(output_);
    // Once waitForExit has reaped the child, its pid may belong to another process, so it must not
    // be signalled. Waiting after the kill leaves no zombie.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void InteractiveEngine::send(std::string_view line) {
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

std::optional<std::string> InteractiveEngine::readLine(Clock::time_point deadline) {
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
        // A negative timeout would make poll wait forever, so a passed deadline becomes 0, which
        // still picks up output already in the pipe.
        const int ready = poll(&fd, 1, static_cast<int>(std::max<std::int64_t>(left, 0)));
        if (ready <= 0) {
            if (left <= 0) return std::nullopt;
            continue;
        }
        char chunk[4096];
        const ssize_t n = read(output_, chunk, sizeof chunk);
        if (n > 0) {
            // A chunk can end mid-line or hold several lines; the rest stays in buffer_ for later
            // calls.
            buffer_.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            close(output_);
            output_ = -1;
        }
    }
}

// The wait starts afresh after each line: with 50 ms, an engine printing every 30 ms keeps this
// going.
std::vector<std::string> InteractiveEngine::readUntilQuiet(std::chrono::milliseconds quiet) {
    std::vector<std::string> lines;
    while (auto line = readLine(quiet)) lines.push_back(std::move(*line));
    return lines;
}

void InteractiveEngine::closeInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

int InteractiveEngine::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    int status = 0;
    while (pid_ > 0 && !exited_) {
        // WNOHANG keeps the wait bounded by the deadline, polling about once a millisecond.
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

}  // namespace morrow::harness
