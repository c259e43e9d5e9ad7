/*
 * Checks which network the command line's choice leads to, through three views of one result: the
 * weights used for exact five, the text written to the error stream and the description. Each test
 * fills CommandLineOptions directly, so no words are parsed, and passes them to choose, which
 * gathers the views into a Choice. Weight files are made from the built-in network's own bytes,
 * whole, cut short or altered, in a temporary folder that must outlive the calls reading them.
 */
#include "app/evaluation_choice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "board/evaluation_description.h"
#include "board/network.h"
#include "harness/temp_directory.h"
#include "support/policy_network_file.h"

namespace morrow {
namespace {

std::string builtInFile() {
    const std::span<const std::byte> file = builtInNetworkFile();
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

// The temporary stream closes at the end of the statement, so the file is complete before a test
// reads it. Binary mode keeps newline bytes in the weights from being translated.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The network exact five evaluates with after the command line's choice,
// what the choice wrote to standard error and how --version describes it.
struct Choice {
    EvaluationChoice evaluation;  // holds the weights read from a file
    // Null when exact five is evaluated by hand. For a weight file it points at weights that
    // evaluation holds, so it must not be used after the Choice is gone.
    const NetworkWeights* network;
    std::string errors;
    std::string description;
};

Choice choose(const CommandLineOptions& options) {
    std::ostringstream errors;
    EvaluationChoice evaluation = chooseEvaluation(options, errors);
    // The pointer and the description are both taken before evaluation is moved into the result.
    // The tests therefore rely on that move leaving the loaded weights at the same address.
    const NetworkWeights* network = networkFor(evaluation.use.weights, Rule::ExactFive);
    std::string description = describeEvaluation(evaluation.use);
    return {std::move(evaluation), network, errors.str(), std::move(description)};
}

TEST(EvaluationChoice, HandWrittenUnlessTheCommandLineAsksForANetwork) {
    // Without this, the later comparison with builtInNetwork() would also pass when both pointers
    // were null.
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
    // Flipping one bit keeps the length unchanged, so this case differs from the truncated file
    // below.
    other[other.size() - 1] = static_cast<char>(other[other.size() - 1] ^ 1);  // its checksum no longer holds
    const std::string good = folder.file("good.mnet");
    writeFile(good, builtInFile());
    CommandLineOptions options;
    options.weightsPath = good;
    const Choice read = choose(options);
    ASSERT_NE(read.network, nullptr);
    // A different address with an equal checksum shows that the weights came from the file and not
    // from the fallback.
    EXPECT_NE(read.network, builtInNetwork());
    EXPECT_EQ(read.network->checksum, builtInNetwork()->checksum);
    EXPECT_EQ(read.errors, "");
    EXPECT_EQ(read.description, "the network of " + good + " for exact5, hand-written for freestyle, renju and caro");

    struct Case {
        const char* name;
        std::string bytes;  // none: the file is missing
        // Tells a missing file from an empty one, as both have no bytes.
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
        // The options never ask for the built-in network, yet a refused file falls back to it and
        // not to the hand-written evaluation.
        EXPECT_EQ(refused.network, builtInNetwork()) << c.name;
        EXPECT_EQ(refused.description.rfind("the built-in network for ", 0), 0u) << c.name;
        EXPECT_EQ(refused.errors.find("WEIGHTS " + path + ": "), 0u) << c.name << ": " << refused.errors;
        EXPECT_NE(refused.errors.find("the built-in network plays instead\n"), std::string::npos) << c.name;
        // The first newline must be the last character, so there is exactly one line. Empty text
        // would pass this check too, because size() - 1 wraps to npos; the two checks before it
        // rule that out.
        EXPECT_EQ(refused.errors.find('\n'), refused.errors.size() - 1) << c.name << ": " << refused.errors;
    }
}

// POLICY, NOPOLICY and the network's policy head: what the positions use,
// how --version tells it and the line a policy that cannot be had gives.
TEST(EvaluationChoice, ThePolicyOrdersTheMovesWhereTheNetworkHasOne) {
    harness::TempDirectory folder;
    const std::string path = folder.file("policy.mnet");
    writeFile(path, test::builtInFileWithPolicyHead(0.25f, 0.25f));
    const std::string others = ", hand-written for freestyle, renju and caro";
    struct Case {
        const char* name;
        bool policy, noPolicy, network, file;
        bool value, policyUsed;  // the choice's roles
        std::string description;
        std::string errors;
    };
    // A weight file alone takes both roles; NOPOLICY leaves it the value and POLICY leaves it the
    // policy. In the second row the policy role stays set although the built-in network has no
    // head for it, so only the description and the error line show that it has no effect.
    const Case cases[] = {
        {"NOPOLICY alone", false, true, false, false, false, false, "hand-written", ""},
        {"POLICY, the built-in network without a policy head", true, false, false, false, false, true, "hand-written",
         "POLICY: the network has no policy head; the moves are ordered without one\n"},
        {"NETWORK NOPOLICY", false, true, true, false, true, false, "the built-in network for exact5" + others, ""},
        {"WEIGHTS", false, false, false, true, true, true,
         "the network of " + path + " and its policy for exact5" + others, ""},
        {"WEIGHTS NOPOLICY", false, true, false, true, true, false, "the network of " + path + " for exact5" + others,
         ""},
        {"POLICY WEIGHTS", true, false, false, true, false, true,
         "hand-written with the policy of the network of " + path + " for exact5" + others, ""},
    };
    for (const Case& c : cases) {
        CommandLineOptions options;
        options.policy = c.policy;
        options.noPolicy = c.noPolicy;
        options.network = c.network;
        if (c.file) options.weightsPath = path;
        const Choice choice = choose(options);
        const NetworkUse& use = choice.evaluation.use;
        EXPECT_EQ(use.value, c.value) << c.name;
        EXPECT_EQ(use.policy, c.policyUsed) << c.name;
        if (c.file) {
            ASSERT_NE(use.weights, nullptr) << c.name;
            // Holds for the NOPOLICY row as well: the word switches the role off, while the loaded
            // weights keep their policy head.
            EXPECT_TRUE(use.weights->hasPolicy()) << c.name;
        }
        EXPECT_EQ(choice.description, c.description) << c.name;
        EXPECT_EQ(choice.errors, c.errors) << c.name;
    }
}

}  // namespace
}  // namespace morrow
