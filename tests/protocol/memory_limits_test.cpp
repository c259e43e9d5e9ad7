// The memory settings through the real program: the peak resident memory
// stays below MAX_MEMORY, a table the machine cannot give falls back to one
// it can, and no size ends the process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/temp_directory.h"
#include "support/engine_child.h"

namespace morrow {
namespace {

using harness::InteractiveEngine;
using harness::isMoveLine;
using test::sanitizedBuild;
using harness::TempDirectory;
using std::chrono::milliseconds;

// A field of /proc/PID/status in bytes (the file gives kB); nothing when missing.
std::optional<std::uint64_t> statusBytes(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
    }
    return std::nullopt;
}

// Plays moves, each answered within the deadline, the engine black (it
// begins) or white; returns the lines other than moves.
std::vector<std::string> playMoves(InteractiveEngine& engine, int moves, bool engineBegins = false) {
    std::vector<std::string> messages;
    for (int i = 0; i < moves; ++i) {
        // Opponent stones along the first row, far from where the engine plays.
        engine.send(engineBegins && i == 0 ? std::string("BEGIN") : "TURN " + std::to_string(i) + ",0");
        int x = -1, y = -1;
        std::optional<std::string> line;
        while ((line = engine.readLine(milliseconds(20000))) && !isMoveLine(*line, &x, &y)) messages.push_back(*line);
        EXPECT_TRUE(line.has_value()) << "no move " << i;
        if (!line) break;
    }
    return messages;
}

struct LimitCase {
    std::uint64_t limit;
    bool engineFits;  // the engine's own memory without a table is below the limit
    int rule = 1;     // INFO RULE sent after the limit: 0 builds the freestyle tables too, 4 renju's
    int threads = 0;  // INFO THREAD_NUM sent after the limit, when not 0
};

class MemoryLimit : public ::testing::TestWithParam<LimitCase> {};

// The engine's own memory (about 43 MiB: line-pattern tables, the search
// thread's ordering tables, positions, runtime) comes first; the table gets
// what is left. A limit below the engine's own needs is reported once and
// leaves the table at its smallest size. Each case plays a game as white and
// one as black, so that under renju the engine reads the lines with each
// colour as black.
TEST_P(MemoryLimit, PeakResidentMemoryStaysBelowTheLimit) {
    if (sanitizedBuild()) GTEST_SKIP() << "the sanitizers' shadow memory counts as resident";
    const LimitCase& c = GetParam();
    TempDirectory scratch;
    InteractiveEngine engine(test::startEngineChild(scratch.path()));
    ASSERT_TRUE(engine.started());
    engine.send("START 20");
    ASSERT_EQ(engine.readLine(milliseconds(20000)), std::optional<std::string>("OK"));
    engine.send("INFO max_memory " + std::to_string(c.limit));
    if (c.threads != 0) engine.send("INFO thread_num " + std::to_string(c.threads));
    engine.send("INFO rule " + std::to_string(c.rule));
    engine.send("INFO timeout_turn 1500");
    engine.send("INFO timeout_match 100000000");
    engine.send("INFO time_left 100000000");
    std::vector<std::string> messages = playMoves(engine, 4);
    engine.send("START 20");
    for (const std::string& line : playMoves(engine, 3, true)) messages.push_back(line);
    const std::optional<std::uint64_t> peak = statusBytes(engine.pid(), "VmHWM");
    ASSERT_TRUE(peak.has_value());
    std::printf("[ memory   ] max_memory %llu: peak resident %llu bytes (%.1f MiB)\n",
                static_cast<unsigned long long>(c.limit), static_cast<unsigned long long>(*peak),
                static_cast<double>(*peak) / (1 << 20));

    std::size_t belowNeeds = 0;
    for (const std::string& line : messages) belowNeeds += line.rfind("MESSAGE MAX_MEMORY ", 0) == 0;
    if (c.engineFits) {
        EXPECT_LT(*peak, c.limit);
        EXPECT_EQ(belowNeeds, 0u);
    } else {
        EXPECT_EQ(belowNeeds, 1u);
        // The table took its floor: the peak is the engine's own memory.
        EXPECT_LT(*peak, std::uint64_t{60} << 20);
    }
    engine.send("END");
    EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, MemoryLimit,
                         ::testing::Values(LimitCase{367001600, true}, LimitCase{100000000, true},
                                           LimitCase{50000000, true}, LimitCase{30000000, false},
                                           LimitCase{367001600, true, 0}, LimitCase{100000000, true, 0},
                                           LimitCase{367001600, true, 4}, LimitCase{100000000, true, 4},
                                           LimitCase{100000000, true, 4, 2}, LimitCase{100000000, true, 0, 2},
                                           // More threads than fit: the engine keeps as many as do.
                                           LimitCase{100000000, true, 1, 16}, LimitCase{150000000, true, 0, 16},
                                           LimitCase{367001600, true, 1, 4}, LimitCase{200000000, true, 4, 8}),
                         [](const auto& paramInfo) {
                             std::string name = std::to_string(paramInfo.param.limit);
                             if (paramInfo.param.rule == 0) name += "_freestyle";
                             if (paramInfo.param.rule == 4) name += "_renju";
                             if (const int threads = paramInfo.param.threads) {
                                 name += '_';
                                 name += std::to_string(threads);
                                 name += "_threads";
                             }
                             return name;
                         });

// On a machine that cannot give the sizes asked for (an address space of
// 768 MiB here), every request is answered, the engine keeps playing with the
// largest table it could get, and HASH_SIZE reports that table's size.
// The need the engine announces under a limit it cannot keep is its true
// floor: under a limit of that need and the smallest table, it keeps within,
// under renju with each colour as black and with more threads asked for than
// fit.
TEST(MemoryFloor, TheAnnouncedNeedIsEnough) {
    if (sanitizedBuild()) GTEST_SKIP() << "the sanitizers' shadow memory counts as resident";
    TempDirectory scratch;
    std::uint64_t need = 0;
    {
        InteractiveEngine engine(test::startEngineChild(scratch.path()));
        ASSERT_TRUE(engine.started());
        engine.send("INFO max_memory 1");
        const std::optional<std::string> line = engine.readLine(milliseconds(20000));
        ASSERT_TRUE(line.has_value());
        const std::string before = " is below the ";
        const std::size_t at = line->find(before);
        ASSERT_NE(at, std::string::npos) << *line;
        need = std::stoull(line->substr(at + before.size()));
        engine.send("END");
        EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
    }
    constexpr std::uint64_t kSmallestTableBytes = 8192;
    const std::uint64_t limit = need + kSmallestTableBytes;
    InteractiveEngine engine(test::startEngineChild(scratch.path()));
    ASSERT_TRUE(engine.started());
    engine.send("START 20");
    ASSERT_EQ(engine.readLine(milliseconds(20000)), std::optional<std::string>("OK"));
    for (const std::string& setting : {"INFO max_memory " + std::to_string(limit), std::string("INFO thread_num 2"),
                                       std::string("INFO rule 4"), std::string("INFO timeout_turn 1000")})
        engine.send(setting);
    std::vector<std::string> messages = playMoves(engine, 4);
    engine.send("START 20");
    for (const std::string& line : playMoves(engine, 3, true)) messages.push_back(line);
    for (const std::string& line : messages) EXPECT_NE(line.rfind("MESSAGE MAX_MEMORY ", 0), 0u) << line;
    const std::optional<std::uint64_t> peak = statusBytes(engine.pid(), "VmHWM");
    ASSERT_TRUE(peak.has_value());
    std::printf("[ memory   ] announced need %llu bytes; peak resident %llu bytes under %llu\n",
                static_cast<unsigned long long>(need), static_cast<unsigned long long>(*peak),
                static_cast<unsigned long long>(limit));
    EXPECT_LE(*peak, limit);
    engine.send("END");
    EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
}

TEST(TableSize, SizesTheMachineCannotGiveNeverEndTheProcess) {
    if (sanitizedBuild()) GTEST_SKIP() << "the sanitizers reserve more address space than the cap";
    TempDirectory scratch;
    InteractiveEngine engine(test::startEngineChild(scratch.path(), {}, std::uint64_t{768} << 20));
    ASSERT_TRUE(engine.started());
    engine.send("START 15");
    ASSERT_EQ(engine.readLine(milliseconds(20000)), std::optional<std::string>("OK"));
    engine.send("INFO timeout_turn 300");
    for (const char* size : {"67108864", "100000000", "-1"}) {
        engine.send(std::string("INFO hash_size ") + size);
        const std::optional<std::string> reply = engine.readLine(milliseconds(20000));
        ASSERT_TRUE(reply.has_value()) << size;
        const std::string prefix = "MESSAGE INFO HASH_SIZE ";
        ASSERT_EQ(reply->rfind(prefix, 0), 0u) << *reply;
        const std::uint64_t held = std::stoull(reply->substr(prefix.size()));
        EXPECT_GE(held, 8192u) << size;
        EXPECT_LT(held, std::uint64_t{768} << 20) << size;
        EXPECT_EQ(held & (held - 1), 0u) << "a table of " << held << " bytes";
    }
    engine.send("INFO max_memory 40000000000");
    EXPECT_TRUE(playMoves(engine, 2).size() >= 2);  // an information line per move
    engine.send("END");
    EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
}

}  // namespace
}  // namespace morrow
