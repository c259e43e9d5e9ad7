// The command line: every option reaches its setting (INFO RULE values
// read as the engine reads them), export-eval and export-order take several
// games files, and words that cannot be followed are refused with a reason.
#include "selfplay/selfplay_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morrow::selfplay {
namespace {

// Feeds word lists straight to parseSelfPlayOptions, so no games file is opened and no game is
// played. The result is a variant: a play request, one of two export settings, a help request, or
// a string that stands for a refusal. The first test takes accepted lists, checks which
// alternative came back, and then reads its fields, both for options given and for options left
// out. The second test takes lists that must yield the string alternative. Together they mark out
// accepted ranges from both sides, so a change to a limit or a default shows up here.
TEST(SelfPlayOptions, EveryOptionReachesItsSetting) {
    const SelfPlayRequest request = parseSelfPlayOptions(
        {"--output", "x.games", "--games", "500", "--seed", "77", "--size", "20", "--rule", "4", "--nodes", "12345",
         "--shard", "3/8", "--openings", "o.txt", "--openings-share", "0.25", "--random-plies", "9", "--random-chance",
         "0.75", "--weights", "n.wnet"});
    // get_if gives null when the parser chose another alternative, a refusal included, so the
    // assertion has to stop the test before play is dereferenced.
    const PlayRequest* play = std::get_if<PlayRequest>(&request);
    ASSERT_NE(play, nullptr);
    const RunSettings& run = play->run;
    EXPECT_EQ(run.outputPath, "x.games");
    EXPECT_EQ(run.games, 500u);
    // "3/8" splits into index 3 and count 8. Indices start at 0, which is why "2/2" is among the
    // refused words below.
    EXPECT_EQ(run.shard, 3u);
    EXPECT_EQ(run.shardCount, 8u);
    EXPECT_EQ(play->openingsPath, "o.txt");
    EXPECT_EQ(play->weightsPath, "n.wnet");
    EXPECT_EQ(run.game.seed, 77u);
    EXPECT_EQ(run.game.size, 20);
    // The rule may be a number or a name: "4" is Renju here, and below "Freestyle" and "caro" are
    // accepted with different capitalisation.
    EXPECT_EQ(run.game.rule, Rule::Renju);
    EXPECT_EQ(run.game.nodes, 12345);
    // Exact comparison works because 0.25 and 0.75 have exact binary forms; a value such as 0.1
    // would depend on how the text is converted.
    EXPECT_EQ(run.game.openingsShare, 0.25);
    EXPECT_EQ(run.game.randomPlies, 9);
    EXPECT_EQ(run.game.randomChance, 0.75);

    const SelfPlayRequest defaults = parseSelfPlayOptions({"--games", "1", "--output", "y", "--rule", "Freestyle"});
    ASSERT_TRUE(std::holds_alternative<PlayRequest>(defaults));
    // This reference points into defaults, which must therefore stay a named variable for as long
    // as plain is read.
    const RunSettings& plain = std::get<PlayRequest>(defaults).run;
    EXPECT_EQ(std::get<PlayRequest>(defaults).weightsPath, "") << "the hand-written evaluation";
    EXPECT_EQ(plain.game.rule, Rule::Freestyle);
    const SelfPlayRequest caro = parseSelfPlayOptions({"--games", "1", "--output", "y", "--rule", "caro"});
    ASSERT_TRUE(std::holds_alternative<PlayRequest>(caro));
    EXPECT_EQ(std::get<PlayRequest>(caro).run.game.rule, Rule::Caro);
    EXPECT_EQ(plain.game.nodes, kDefaultNodes);
    EXPECT_EQ(plain.shardCount, 1u);
    EXPECT_EQ(plain.game.seed, 1u);

    const SelfPlayRequest exporting =
        parseSelfPlayOptions({"export-eval", "--games", "a.games", "b.games", "--output", "s"});
    const EvalExportSettings* settings = std::get_if<EvalExportSettings>(&exporting);
    ASSERT_NE(settings, nullptr);
    // After an export word, --games collects file names up to the next option, whereas in a play
    // request it takes a single count.
    EXPECT_EQ(settings->gamesPaths, (std::vector<std::string>{"a.games", "b.games"}));
    EXPECT_EQ(settings->outputPath, "s");
    const SelfPlayRequest ordering =
        parseSelfPlayOptions({"export-order", "--games", "a.games", "b.games", "--output", "o", "--every", "10"});
    const OrderExportSettings* orders = std::get_if<OrderExportSettings>(&ordering);
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->gamesPaths, (std::vector<std::string>{"a.games", "b.games"}));
    EXPECT_EQ(orders->outputPath, "o");
    EXPECT_EQ(orders->gameIdModulus, 10u);
    const SelfPlayRequest everyGame = parseSelfPlayOptions({"export-order", "--games", "a.games", "--output", "o"});
    ASSERT_TRUE(std::holds_alternative<OrderExportSettings>(everyGame));
    // Without --every the modulus is 1, not 0; an explicit 0 is refused below.
    EXPECT_EQ(std::get<OrderExportSettings>(everyGame).gameIdModulus, 1u);
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parseSelfPlayOptions({"--help"})));
}

TEST(SelfPlayOptions, WordsThatCannotBeFollowedAreRefused) {
    // Most rows add one mistake to an otherwise sufficient command, so the refusal can be pinned
    // on it: --size 21 is just past the accepted 20, and --every belongs to export-order but not
    // to export-eval.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--games", "5"},
        {"--output", "x"},
        {"--output", "x", "--games", "5", "--size", "4"},
        {"--output", "x", "--games", "5", "--size", "21"},
        {"--output", "x", "--games", "5", "--rule", "2"},
        {"--output", "x", "--games", "5", "--nodes", "0"},
        {"--output", "x", "--games", "-1"},
        {"--output", "x", "--games", "5", "--shard", "2/2"},
        {"--output", "x", "--games", "5", "--shard", "1"},
        {"--output", "x", "--games", "5", "--shard", "a/2"},
        {"--output", "x", "--games", "5", "--random-chance", "1.5"},
        {"--output", "x", "--games", "5", "--seed"},
        {"--output", "x", "--games", "5", "6"},
        {"--output", "x", "--games", "5", "--output", "y"},
        {"--output", "x", "--games", "5", "--positions-text", "t"},
        {"export-eval", "--games", "a.games"},
        {"export-eval", "--output", "s", "--games", "a", "--nodes", "5"},
        {"export-eval", "--output", "s", "--games", "a", "--positions-text", "t"},
        {"export", "--output", "s", "--games", "a"},
        {"export-order", "--games", "a.games"},
        {"export-order", "--output", "o", "--games", "a", "--every", "0"},
        {"export-order", "--output", "o", "--games", "a", "--every", "x"},
        {"export-eval", "--output", "s", "--games", "a", "--every", "10"},
    };
    for (const auto& words : cases) {
        // The joined text serves only as the failure message, to identify the row; the parser
        // receives the separate words.
        std::string line;
        for (const std::string& word : words) line += word + " ";
        EXPECT_TRUE(std::holds_alternative<std::string>(parseSelfPlayOptions(words))) << line;
    }
}

}  // namespace
}  // namespace morrow::selfplay
