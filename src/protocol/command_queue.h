// Lines waiting to be executed: filled by the input reader (and by the
// engine itself through injectCommands), emptied by the command loop. The
// engine's own request to ponder after a move waits in the same queue,
// behind the lines that came before it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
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
    std::uint64_t askingSearch = 0;  // of a request to ponder: the number of the search that asked
};

class CommandQueue {
public:
    // Appends a line that arrived at the given time and wakes a waiting reader.
    void push(std::string line, std::int64_t arrival);
    // Appends a line arriving now.
    void push(std::string line) { push(std::move(line), steadyClockMs()); }

    // Appends the request to ponder on the square, made by the search of
    // that number.
    void pushPonderRequest(Square expectedReply, std::uint64_t askingSearch);

    // No line follows the queued ones: once the queue has run dry, the pops
    // answer with nothing instead of waiting for a line that will never come.
    // (A program that injects its lines says so; it cuts no search short.)
    void close();

    // The manager has let the engine go: the input reader has read END or
    // met the end of its input. Closes the queue and runs the action given
    // to setEndOfInputAction on the calling thread.
    void endInput();
    // endInput was called: the command loop will soon end the process.
    bool inputEnded() const;
    // What endInput does besides closing: stop the search running then,
    // since the command loop may be busy with it (an empty action does
    // nothing). It runs under the queue's lock, so once it is replaced it no
    // longer runs at all.
    void setEndOfInputAction(std::function<void()> action);

    // Waits for the oldest entry and takes it; nothing once the queue is
    // closed and empty.
    std::optional<QueuedCommand> popCommand();

    // Waits for the oldest line and takes it, leaving ponder requests where
    // they are (the lines of a multi-line command); nothing once the queue
    // is closed and holds no line.
    std::optional<std::string> pop();

private:
    mutable std::mutex mutex;
    std::condition_variable condition;
    std::deque<QueuedCommand> entries;
    bool closed = false;
    bool ended = false;  // endInput was called
    std::function<void()> endOfInputAction;
};

}  // namespace morrow
