#include "app/startup.h"

#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/evaluation_choice.h"
#include "app/program_text.h"
#include "bench/bench.h"
#include "board/evaluation_description.h"
#include "platform/console.h"
#include "platform/large_memory.h"
#include "protocol/game_controller.h"
#include "protocol/random_generator.h"
#include "protocol/settings.h"
#include "search/search_engine.h"

namespace morrow {

namespace {

// An uncaught failure ends the engine at once and silently.
[[noreturn]] void exitOnFailure() {
    std::_Exit(0);
}

// Makes sure "./log/" is a directory; nothing is ever written into it.
void ensureLogDirectory() {
    std::error_code error;
    if (!std::filesystem::is_directory("./log/", error)) std::filesystem::create_directory("./log/", error);
}

}  // namespace

int runEngine(int argc, char** argv) {
    std::set_terminate(exitOnFailure);
    seedRandom(engineRandom(), static_cast<std::uint32_t>(std::time(nullptr)));

    const CommandLineOptions options = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::cerr << "pbrain-morrow: " << options.error << "; pbrain-morrow --help lists the words" << std::endl;
        return 2;
    }
    if (options.help) {
        std::cout << commandLineHelp() << std::flush;
        return 0;
    }
    const EvaluationChoice evaluation = chooseEvaluation(options, std::cerr);
    if (options.version) {
        std::cout << versionText(describeEvaluation(evaluation.use)) << std::flush;
        return 0;
    }
    if (!options.bench && standardInputIsTerminal()) std::cerr << terminalNotice() << std::endl;
    ensureLogDirectory();

    returnLargeHeapBlocks();
    // The benchmark runs in place of the command loop, with the threads asked for.
    SearchEngine engine(searchThreadsFor(options.threads));
    engine.useEvaluation(evaluation.use);
    if (options.bench) {
        runBench(engine, static_cast<unsigned>(options.multiPV));
        return 0;
    }

    // Standard input is read with std::getline only; stdio output is not
    // mixed with iostream output, so the two need not be synchronised.
    std::ios::sync_with_stdio(false);
    useBinaryStandardStreams();
    GameController controller(engine, kMaxBoardSize, kDefaultTuningText);
    controller.setMultiPV(static_cast<unsigned>(options.multiPV));
    if (options.pondering) controller.injectCommands("info pondering 1");
    if (!options.databasePath.empty()) controller.attachDatabase(options.databasePath);
    controller.commandLoop();
    return 0;
}

}  // namespace morrow
