/*
 * Hands lines and ponder requests from the threads that add them to the one that executes them,
 * under one mutex and one condition variable. Each change is made under the lock and then wakes
 * all waiters, because the two pops wait for different things. Closing does not discard entries:
 * what is queued can still be taken.
 */
#include "protocol/command_queue.h"

#include <algorithm>
#include <utility>

namespace morrow {

void CommandQueue::push(std::string line, std::int64_t arrival) {
    {
        std::lock_guard lock(mutex);
        entries.push_back({std::move(line), std::nullopt, arrival});
    }
    condition.notify_all();
}

void CommandQueue::pushPonderRequest(Square expectedReply, std::uint64_t askingSearch) {
    {
        std::lock_guard lock(mutex);
        entries.push_back({{}, expectedReply, steadyClockMs(), askingSearch});
    }
    condition.notify_all();
}

void CommandQueue::close() {
    {
        std::lock_guard lock(mutex);
        closed = true;
    }
    condition.notify_all();
}

void CommandQueue::endInput() {
    {
        std::lock_guard lock(mutex);
        closed = true;
        ended = true;
        // The action runs with the mutex held, so it must not call back into this queue:
        // std::mutex cannot be locked twice by one thread.
        if (endOfInputAction) endOfInputAction();
    }
    condition.notify_all();
}

bool CommandQueue::inputEnded() const {
    std::lock_guard lock(mutex);
    return ended;
}

void CommandQueue::setEndOfInputAction(std::function<void()> action) {
    std::lock_guard lock(mutex);
    endOfInputAction = std::move(action);
}

std::optional<QueuedCommand> CommandQueue::popCommand() {
    std::unique_lock lock(mutex);
    condition.wait(lock, [this] { return !entries.empty() || closed; });
    if (entries.empty()) return std::nullopt;
    QueuedCommand entry = std::move(entries.front());
    entries.pop_front();
    return entry;
}

std::optional<std::string> CommandQueue::pop() {
    std::unique_lock lock(mutex);
    const auto firstLine = [this] {
        return std::ranges::find_if(entries, [](const QueuedCommand& e) { return !e.ponderOn; });
    };
    condition.wait(lock, [&] { return firstLine() != entries.end() || closed; });
    // Looked up afresh, since the wait released the lock and a push invalidates deque iterators.
    const auto line = firstLine();
    if (line == entries.end()) return std::nullopt;
    std::string text = std::move(line->line);
    entries.erase(line);
    return text;
}

}  // namespace morrow
