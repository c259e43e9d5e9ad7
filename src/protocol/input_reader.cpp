#include "protocol/input_reader.h"

#include <iostream>
#include <string>
#include <thread>

#include "protocol/command_table.h"
#include "protocol/parsing.h"

namespace morrow {

void readInputLines(std::istream& input, CommandQueue& queue, const std::atomic<bool>& stop) {
    std::string line;
    bool pathFollows = false;
    while (!stop.load()) {
        if (!std::getline(input, line)) {
            queue.endInput();
            return;
        }
        // Stamped as soon as it is read: the move a command asks for is timed from here.
        const std::int64_t arrival = steadyClockMs();
        std::string upper = line;
        upperCaseAscii(upper);
        const Command command = lookupCommand(trimWhitespace(upper)).command;
        const bool keepCase = pathFollows;
        pathFollows = !keepCase && command == Command::YxSetDatabase;
        queue.push(keepCase ? std::move(line) : std::move(upper), arrival);
        if (command == Command::End) {
            // Nothing more is read; a list that took END as one of its lines
            // must not wait for lines that will never come.
            queue.endInput();
            return;
        }
    }
}

InputReader::InputReader(std::shared_ptr<CommandQueue> queue) : stop(std::make_shared<std::atomic<bool>>(false)) {
    std::thread([queue = std::move(queue), stop = stop] { readInputLines(std::cin, *queue, *stop); }).detach();
}

InputReader::~InputReader() {
    stop->store(true);
}

}  // namespace morrow
