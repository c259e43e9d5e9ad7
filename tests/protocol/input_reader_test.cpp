#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "protocol/command_queue.h"
#include "protocol/game_controller.h"
#include "protocol/input_reader.h"
#include "protocol/parsing.h"
#include "protocol/settings.h"
#include "search/search_engine.h"

namespace morrow {
namespace {

// Whether some line of the output is a move reply "x,y".
bool hasMoveLine(const std::string& output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        const auto digits = [](std::string_view text) {
            return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
        };
        if (comma != std::string::npos && digits(std::string_view(line).substr(0, comma)) &&
            digits(std::string_view(line).substr(comma + 1)))
            return true;
    }
    return false;
}

std::vector<std::string> drain(CommandQueue& queue) {
    std::vector<std::string> lines;
    while (std::optional<std::string> line = queue.pop()) lines.push_back(*line);
    return lines;
}

TEST(InputReader, UpperCasesEveryLineAndClosesAtTheEndOfInput) {
    std::istringstream input("start 15\r\n\nTurn 7,7\nlast without newline");
    CommandQueue queue;
    const std::atomic<bool> stop{false};
    readInputLines(input, queue, stop);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"START 15\r", "", "TURN 7,7", "LAST WITHOUT NEWLINE"}));
}

// The queue is closed behind END, so a list that takes END as one of its
// lines learns that no line will follow.
TEST(InputReader, StopsAndClosesAfterALineThatIsExactlyEnd) {
    std::istringstream input("about\nend\nabout\n");
    CommandQueue queue;
    const std::atomic<bool> stop{false};
    readInputLines(input, queue, stop);
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"ABOUT", "END"}));
}

// Every line carries the time it was read: a manager times the move it asks
// for from the write of its command, whatever the engine was busy with.
TEST(InputReader, StampsEveryLineWhenItIsRead) {
    std::istringstream input("start 15\ninfo timeout_turn 300\nbegin\n");
    CommandQueue queue;
    const std::atomic<bool> stop{false};
    const std::int64_t before = steadyClockMs();
    readInputLines(input, queue, stop);
    const std::int64_t after = steadyClockMs();
    std::int64_t previous = before;
    while (const std::optional<QueuedCommand> entry = queue.popCommand()) {
        EXPECT_GE(entry->arrival, previous) << entry->line;
        EXPECT_LE(entry->arrival, after) << entry->line;
        previous = entry->arrival;
    }
}

// The search a command starts counts its time from the command's arrival,
// not from the moment the command loop took it: a turn that arrived 59 of
// its 60 seconds ago leaves the search one second.
TEST(CommandArrival, TimesTheSearchFromTheArrivalOfItsCommand) {
    SearchEngine engine(1);
    GameController controller(engine, 15, kDefaultTuningText, CommandSource::InjectedOnly);
    testing::internal::CaptureStdout();
    controller.dispatchCommand("START 15");
    controller.dispatchCommand("INFO TIMEOUT_TURN 60000");
    const std::int64_t arrival = steadyClockMs() - 59000;
    controller.dispatchCommand("BEGIN", arrival);
    controller.dispatchCommand("END");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.currentLimits().startTime, arrival);
    EXPECT_TRUE(hasMoveLine(output)) << output;
}

// END is the last line read however the command loop reads it: with blanks
// or a carriage return around it, or words after it; a longer word is not END.
TEST(InputReader, StopsAfterEveryLineTheCommandLoopTakesForEnd) {
    for (const char* end : {"END", " end ", "End\r", "END 5"}) {
        std::istringstream input(std::string("ABOUT\nENDX\n") + end + "\nABOUT\n");
        CommandQueue queue;
        const std::atomic<bool> stop{false};
        readInputLines(input, queue, stop);
        EXPECT_TRUE(queue.inputEnded()) << end;
        std::string upper = end;
        upperCaseAscii(upper);
        EXPECT_EQ(drain(queue), (std::vector<std::string>{"ABOUT", "ENDX", upper})) << end;
    }
}

// The end of the input runs the queue's action once (the controller's stops
// the search); a program that injects its lines and closes the queue cuts
// nothing short.
TEST(InputReader, TheEndOfTheInputRunsTheEndAction) {
    std::istringstream input("ABOUT\n");
    CommandQueue queue;
    int runs = 0;
    queue.setEndOfInputAction([&runs] { ++runs; });
    const std::atomic<bool> stop{false};
    readInputLines(input, queue, stop);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(queue.inputEnded());

    CommandQueue injected;
    injected.setEndOfInputAction([&runs] { ++runs; });
    injected.push("ABOUT");
    injected.close();
    EXPECT_EQ(drain(injected), std::vector<std::string>{"ABOUT"});
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(injected.inputEnded());
}

// File names may differ by case alone: the path after YXSETDATABASE is the
// one line queued as it came. A path that reads as YXSETDATABASE itself does
// not keep the case of the line after it, and a path "end" still ends the
// reading as END does.
TEST(InputReader, ThePathAfterYxSetDatabaseKeepsItsCase) {
    std::istringstream input(
        "yxsetdatabase\n games/My.db \ninfo usedatabase 1\nYxSetDatabase  \nyxsetdatabase\nnext\n"
        "yxsetdatabasex\nlower\nyxsetdatabase\nend\nabout\n");
    CommandQueue queue;
    const std::atomic<bool> stop{false};
    readInputLines(input, queue, stop);
    queue.close();
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"YXSETDATABASE", " games/My.db ", "INFO USEDATABASE 1",
                                                      "YXSETDATABASE  ", "yxsetdatabase", "NEXT", "YXSETDATABASEX",
                                                      "LOWER", "YXSETDATABASE", "end"}));
}

TEST(InputReader, ReadsNothingOnceStopped) {
    std::istringstream input("ABOUT\n");
    CommandQueue queue;
    const std::atomic<bool> stop{true};
    readInputLines(input, queue, stop);
    queue.close();
    EXPECT_TRUE(drain(queue).empty());
}

TEST(CommandQueue, PopWaitsForALineFromAnotherThread) {
    CommandQueue queue;
    std::thread producer([&queue] {
        for (int i = 0; i < 1000; ++i) queue.push(std::to_string(i));
        queue.close();
    });
    const std::vector<std::string> lines = drain(queue);
    producer.join();
    ASSERT_EQ(lines.size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(lines[i], std::to_string(i));
}

TEST(CommandQueue, KeepsQueuedLinesAfterClosing) {
    CommandQueue queue;
    queue.push("A");
    queue.close();
    queue.push("B");
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(queue.pop());
}

// A request to ponder waits behind the lines that came before it, and the
// lines of a multi-line command read past it without taking it.
TEST(CommandQueue, PonderRequestKeepsItsPlaceAndIsNoListLine) {
    CommandQueue queue;
    queue.push("YXQUERYDATABASEALL");
    queue.push("7,7");
    queue.pushPonderRequest(makeSquare(8, 8), 1);
    queue.push("DONE");
    queue.push("TURN 8,8");
    queue.close();

    EXPECT_EQ(queue.popCommand()->line, "YXQUERYDATABASEALL");
    EXPECT_EQ(queue.pop(), "7,7");
    EXPECT_EQ(queue.pop(), "DONE");
    const std::optional<QueuedCommand> request = queue.popCommand();
    ASSERT_TRUE(request && request->ponderOn);
    EXPECT_EQ(*request->ponderOn, makeSquare(8, 8));
    const std::optional<QueuedCommand> turn = queue.popCommand();
    ASSERT_TRUE(turn);
    EXPECT_FALSE(turn->ponderOn);
    EXPECT_EQ(turn->line, "TURN 8,8");
    EXPECT_FALSE(queue.popCommand());
}

}  // namespace
}  // namespace morrow
