#include "protocol/input_reader.h"

#include <iostream>
#include <string>
#include <thread>

#include "protocol/parsing.h"

namespace morrow {

void readInputLines(std::istream& input, CommandQueue& queue, const std::atomic<bool>& stop) {
    std::string line;
    while (!stop.load()) {
        if (!std::getline(input, line)) {
            queue.close();
            return;
        }
        upperCaseAscii(line);
        const bool last = line == "END";
        queue.push(std::move(line));
        if (last) {
            // Nothing more is read; a list that took END as one of its lines
            // must not wait for lines that will never come.
            queue.close();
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
