// Lines waiting to be executed: filled by the input reader (and by the
// engine itself through injectCommands), emptied by the command loop.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace morrow {

class CommandQueue {
public:
    // Appends a line and wakes one waiting reader.
    void push(std::string line);

    // Marks the end of the input: once the queue has run dry, pop answers
    // with nothing instead of waiting for a line that will never come.
    void close();

    // Waits for the oldest line and takes it; nothing once the queue is
    // closed and empty.
    std::optional<std::string> pop();

private:
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<std::string> lines;
    bool closed = false;
};

}  // namespace morrow
