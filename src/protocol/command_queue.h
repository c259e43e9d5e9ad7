// Lines waiting to be executed: filled by the input reader (and by the
// engine itself through injectCommands), emptied by the command loop. The
// engine's own request to ponder after a move waits in the same queue,
// behind the lines that came before it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "board/types.h"
#include "platform/clock.h"

namespace morrow {

// What the command loop takes next: a line, or a request to ponder on the
// opponent's expected reply, with the steady clock reading (ms) of when it
// arrived. A manager times a move from the write of its command, so the
// engine counts the move's time from the arrival, however long the lines
// before it kept the command loop busy.
struct QueuedCommand {
    std::string line;
    std::optional<Square> ponderOn;
    std::int64_t arrival = 0;
};

class CommandQueue {
public:
    // Appends a line that arrived at the given time and wakes a waiting reader.
    void push(std::string line, std::int64_t arrival);
    // Appends a line arriving now.
    void push(std::string line) { push(std::move(line), steadyClockMs()); }

    // Appends the request to ponder on the square.
    void pushPonderRequest(Square expectedReply);

    // Marks the end of the input: once the queue has run dry, the pops
    // answer with nothing instead of waiting for a line that will never come.
    void close();

    // Waits for the oldest entry and takes it; nothing once the queue is
    // closed and empty.
    std::optional<QueuedCommand> popCommand();

    // Waits for the oldest line and takes it, leaving ponder requests where
    // they are (the lines of a multi-line command); nothing once the queue
    // is closed and holds no line.
    std::optional<std::string> pop();

private:
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<QueuedCommand> entries;
    bool closed = false;
};

}  // namespace morrow
