// Fuzzes the command path: the input is split into lines that go through the
// same queue and dispatch as a manager's lines, on a small board, with every
// search bounded by tiny time, depth and node limits so that the searches the
// commands start finish in a few milliseconds.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/command_table.h"
#include "protocol/game_controller.h"
#include "protocol/info_command.h"
#include "protocol/parsing.h"
#include "protocol/random_generator.h"
#include "protocol/settings.h"
#include "scratch_folder.h"
#include "search/search_engine.h"
#include "search/search_tables.h"

using namespace morrow;

namespace {

constexpr int kBoardSize = 10;
constexpr std::uint64_t kHashBytes = 1 << 20;
// Lines taken from one input; more only repeat what fewer reach.
constexpr int kMaxLines = 64;

// Limits every search of the harness stays under, whatever the input sets.
constexpr std::string_view kSearchBounds = "INFO MAX_DEPTH 3\nINFO MAX_NODE 2000\nINFO TIMEOUT_TURN 5";

// The clock, depth, node, memory and thread settings of an INFO line are
// clamped to what the harness can afford (a 64 GB hash table or a search
// without an end are no faults of the engine); every other line passes
// unchanged.
std::string boundedLine(std::string_view raw) {
    std::string line(raw);
    upperCaseAscii(line);
    const CommandLine command = lookupCommand(trimWhitespace(line));
    if (command.command != Command::Info) return std::string(raw);
    const std::optional<InfoSetting> info = readInfo(command.argument);
    if (!info) return std::string(raw);
    std::string_view key;
    std::int64_t highest = 0;
    switch (info->key) {
        case InfoKey::TimeoutMatch: key = "TIMEOUT_MATCH"; highest = 20; break;
        case InfoKey::TimeoutTurn: key = "TIMEOUT_TURN"; highest = 5; break;
        case InfoKey::TimeLeft: key = "TIME_LEFT"; highest = 20; break;
        case InfoKey::MaxDepth: key = "MAX_DEPTH"; highest = 3; break;
        case InfoKey::MaxNode: key = "MAX_NODE"; highest = 2000; break;
        case InfoKey::HashSize: key = "HASH_SIZE"; highest = 1024; break;
        case InfoKey::MaxMemory: key = "MAX_MEMORY"; highest = 4 << 20; break;
        case InfoKey::ThreadNum: key = "THREAD_NUM"; highest = 2; break;
        default: return std::string(raw);
    }
    return "INFO " + std::string(key) + " " + std::to_string(std::min(info->number, highest));
}

// The engine every input is played on; made once, as a process starts it.
SearchEngine* engine = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The engine's answers are not looked at; only faults count.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) std::abort();
    close(devNull);
    // Files the commands create (the log folder, databases) land in a
    // folder of the harness's own.
    std::filesystem::current_path(fuzzing::makeScratchFolder("morrow-fuzz"));
    engine = new SearchEngine(1);
    engine->resizeTable(kHashBytes);
    engine->finishTableResize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every input meets the state of a freshly started engine, so that a
    // finding replays from its input alone. The search thread itself is
    // kept: making a new one per input would cost more than the input.
    seedRandom(engineRandom(), 1);
    engine->setMemoryLimit(0);
    engine->requestThreads(1);
    if (engine->threadCount() != 1) engine->fitToMemory(true);
    engine->setCaution(kDefaultCaution);
    engine->resizeTable(kHashBytes);
    engine->finishTableResize();
    engine->clearTable();

    GameController controller(*engine, kBoardSize, kDefaultTuningText, CommandSource::InjectedOnly);
    controller.injectCommands(kSearchBounds);
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (int lines = 0; lines < kMaxLines && !rest.empty(); ++lines) {
        const std::size_t newline = rest.find('\n');
        controller.injectCommands(boundedLine(rest.substr(0, newline)));
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    }
    controller.endInput();
    controller.commandLoop();
    return 0;
}
