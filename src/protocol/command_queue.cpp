#include "protocol/command_queue.h"

namespace morrow {

void CommandQueue::push(std::string line) {
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    condition.notify_one();
}

void CommandQueue::close() {
    {
        std::lock_guard lock(mutex);
        closed = true;
    }
    condition.notify_all();
}

std::optional<std::string> CommandQueue::pop() {
    std::unique_lock lock(mutex);
    condition.wait(lock, [this] { return !lines.empty() || closed; });
    if (lines.empty()) return std::nullopt;
    std::string line = std::move(lines.front());
    lines.pop_front();
    return line;
}

}  // namespace morrow
