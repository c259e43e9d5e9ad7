// The engine program run by a person: --help, --version and an unknown word
// answer at once, on the right stream and with the right exit status,
// without reading standard input. POSIX.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/temp_directory.h"

namespace morrow {
namespace {

struct ProgramRun {
    int exitStatus;
    std::string output;
    std::string errors;
};

// Runs the engine with the words and its standard input left open, as a
// terminal would leave it: an answer that waited for input would time out.
ProgramRun runWithWords(std::vector<std::string> words) {
    harness::TempDirectory folder;
    words.insert(words.begin(), MORROW_ENGINE_PATH);
    harness::ChildOptions options;
    options.errorFile = folder.file("stderr.txt");
    harness::InteractiveEngine engine(harness::startChildProcess(words, folder.path(), options));
    ProgramRun run;
    for (const std::string& line : engine.readUntilQuiet(std::chrono::seconds(10))) run.output += line + "\n";
    run.exitStatus = engine.waitForExit(std::chrono::seconds(10));
    std::ifstream in(options.errorFile);
    run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

TEST(ProgramWords, HelpAndVersionPrintOnStandardOutputAndEnd) {
    const ProgramRun help = runWithWords({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.output.rfind("usage: pbrain-morrow", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("\n  WEIGHTS path "), std::string::npos) << help.output;
    EXPECT_EQ(help.errors, "");
    EXPECT_EQ(runWithWords({"-h"}).output, help.output);

    const ProgramRun version = runWithWords({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.output.rfind("Morrow ", 0), 0u) << version.output;
    EXPECT_NE(version.output.find("\nbuild: "), std::string::npos) << version.output;
    EXPECT_NE(version.output.find("\nevaluation: hand-written\n"), std::string::npos) << version.output;
    EXPECT_NE(runWithWords({"NETWORK", "--version"}).output.find("\nevaluation: the built-in network for exact5"),
              std::string::npos);
}

TEST(ProgramWords, AnUnknownWordIsNamedOnStandardErrorWithStatusTwo) {
    for (const std::vector<std::string>& words : {std::vector<std::string>{"--bogus"}, {"PONDERING", "-v"}}) {
        const ProgramRun run = runWithWords(words);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, "pbrain-morrow: unknown word \"" + words.back() + "\"; pbrain-morrow --help lists the words\n");
    }
}

}  // namespace
}  // namespace morrow
