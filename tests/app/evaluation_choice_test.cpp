#include "app/evaluation_choice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "board/evaluation_description.h"
#include "board/network.h"
#include "harness/temp_directory.h"

namespace morrow {
namespace {

std::string builtInFile() {
    const std::span<const std::byte> file = builtInNetworkFile();
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The network exact five evaluates with after the command line's choice,
// what the choice wrote to standard error and how --version describes it.
struct Choice {
    EvaluationChoice evaluation;  // holds the weights read from a file
    const NetworkWeights* network;
    std::string errors;
    std::string description;
};

Choice choose(const CommandLineOptions& options) {
    std::ostringstream errors;
    EvaluationChoice evaluation = chooseEvaluation(options, errors);
    const NetworkWeights* network = networkFor(evaluation.network, Rule::ExactFive);
    std::string description = describeEvaluation(evaluation.network);
    return {std::move(evaluation), network, errors.str(), std::move(description)};
}

TEST(EvaluationChoice, HandWrittenUnlessTheCommandLineAsksForANetwork) {
    ASSERT_NE(builtInNetwork(), nullptr);
    const Choice handWritten = choose(CommandLineOptions{});
    EXPECT_EQ(handWritten.network, nullptr);
    EXPECT_EQ(handWritten.description, "hand-written");
    CommandLineOptions network;
    network.network = true;
    const Choice builtIn = choose(network);
    EXPECT_EQ(builtIn.network, builtInNetwork());
    EXPECT_EQ(builtIn.errors, "");
    // The built-in weights serve exact five alone.
    EXPECT_EQ(builtIn.description, "the built-in network for exact5, hand-written for freestyle, renju and caro");
}

TEST(EvaluationChoice, AWeightFileIsReadAndABadOneIsRefusedInOneLine) {
    harness::TempDirectory folder;
    std::string other = builtInFile();
    other[other.size() - 1] = static_cast<char>(other[other.size() - 1] ^ 1);  // its checksum no longer holds
    const std::string good = folder.file("good.mnet");
    writeFile(good, builtInFile());
    CommandLineOptions options;
    options.weightsPath = good;
    const Choice read = choose(options);
    ASSERT_NE(read.network, nullptr);
    EXPECT_NE(read.network, builtInNetwork());
    EXPECT_EQ(read.network->checksum, builtInNetwork()->checksum);
    EXPECT_EQ(read.errors, "");
    EXPECT_EQ(read.description, "the network of " + good + " for exact5, hand-written for freestyle, renju and caro");

    struct Case {
        const char* name;
        std::string bytes;  // none: the file is missing
        bool exists;
    };
    const std::string file = builtInFile();
    const Case cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"short", file.substr(0, file.size() / 2), true},
        {"damaged", other, true},
    };
    for (const Case& c : cases) {
        const std::string path = folder.file(std::string(c.name) + ".mnet");
        if (c.exists) writeFile(path, c.bytes);
        options.weightsPath = path;
        const Choice refused = choose(options);
        EXPECT_EQ(refused.network, builtInNetwork()) << c.name;
        EXPECT_EQ(refused.description.rfind("the built-in network for ", 0), 0u) << c.name;
        EXPECT_EQ(refused.errors.find("WEIGHTS " + path + ": "), 0u) << c.name << ": " << refused.errors;
        EXPECT_NE(refused.errors.find("the built-in network plays instead\n"), std::string::npos) << c.name;
        EXPECT_EQ(refused.errors.find('\n'), refused.errors.size() - 1) << c.name << ": " << refused.errors;
    }
}

}  // namespace
}  // namespace morrow
