// An engine program as a child process driven line by line: send a command,
// read the answer with a deadline, as a board manager does. POSIX.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/child_process.h"

namespace morrow::harness {

// A move line of the engine: "x,y" in decimal (parsePoint).
bool isMoveLine(std::string_view line, int* x = nullptr, int* y = nullptr);

class InteractiveEngine {
public:
    using Clock = std::chrono::steady_clock;

    // Drives a child already started (startChildProcess).
    explicit InteractiveEngine(const EngineChild& child) : pid_(child.pid), input_(child.input), output_(child.output) {}
    ~InteractiveEngine();

    InteractiveEngine(const InteractiveEngine&) = delete;
    InteractiveEngine& operator=(const InteractiveEngine&) = delete;

    bool started() const { return pid_ > 0 && input_ >= 0 && output_ >= 0; }
    pid_t pid() const { return pid_; }

    // Writes the line and a line end; returns once all of it is in the pipe
    // (or the engine has closed its input).
    void send(std::string_view line);

    // The next line the engine prints, or nothing when the deadline passes
    // or the engine closes its output first. A line already there when the
    // deadline has passed is still read.
    std::optional<std::string> readLine(Clock::time_point deadline);
    std::optional<std::string> readLine(std::chrono::milliseconds timeout) { return readLine(Clock::now() + timeout); }

    // Every line printed until the deadline passes or the output closes.
    std::vector<std::string> readUntilQuiet(std::chrono::milliseconds quiet);

    // The engine closed its output: it has ended (or crashed).
    bool outputClosed() const { return output_ < 0; }

    void closeInput();

    // Waits for the process to end by itself; its exit status, or -1 when it
    // did not end in time (it is then killed) or ended by a signal.
    int waitForExit(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool exited_ = false;
    std::string buffer_;
};

}  // namespace morrow::harness
