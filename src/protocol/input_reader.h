// The thread that reads standard input: every line is upper-cased and
// queued for the command loop, except the file path that follows
// YXSETDATABASE, which keeps its case.
#pragma once

#include <atomic>
#include <istream>
#include <memory>

#include "protocol/command_queue.h"

namespace morrow {

// Reads lines until the stop flag is raised, the input ends or a line is
// END in any case (with blanks or a carriage return around it, or words
// after it, as the command loop takes it: that line is the last one
// queued). The line after a YXSETDATABASE line is queued as it came, every
// other one upper-cased. At the end of the input and after END the queue's
// input ends (CommandQueue::endInput), so the command loop learns that no
// line will follow and a search running then stops at once.
void readInputLines(std::istream& input, CommandQueue& queue, const std::atomic<bool>& stop);

// Runs readInputLines on standard input on a detached thread. The queue and
// the stop flag are shared with the thread, so a reader still blocked on
// input when the owner goes away touches nothing that was freed.
class InputReader {
public:
    explicit InputReader(std::shared_ptr<CommandQueue> queue);
    ~InputReader();
    InputReader(const InputReader&) = delete;
    InputReader& operator=(const InputReader&) = delete;

private:
    std::shared_ptr<std::atomic<bool>> stop;
};

}  // namespace morrow
