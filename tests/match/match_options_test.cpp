// The match tool's command line: what a match and the opening maker take,
// and the combinations refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "match/match_options.h"

namespace morrow::match {
namespace {

// The shortest match command the tests use: two engines and an openings file. An engine's command
// with its settings is one word, spaces included, so "./a THREADS 2" must come out whole in
// engines[0].
const std::vector<std::string> kMatch = {"--first", "./a THREADS 2", "--second", "./b", "--openings", "o.txt"};

// Puts the extra words after a copy of kMatch, so the shared list stays unchanged between tests.
// The order matters for a case such as "--record" alone: it ends up as the very last word, with
// nothing after it to be taken as its value.
std::vector<std::string> matchWith(std::vector<std::string> more) {
    std::vector<std::string> words = kMatch;
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// Parses one command with many options, then the bare one, then two variations. The values in the
// long command differ from the defaults checked further down (rule 0 against 1, games 40 against
// 0), so an option that was dropped would show.
TEST(ToolOptions, MatchTakesItsSettingsAndDefaults) {
    ToolRequest request = parseToolOptions(matchWith(
        {"--games", "40", "--size", "20", "--rule", "0", "--game-ms", "120000", "--move-ms", "5000",
         "--increment-ms", "100", "--concurrency", "2", "--pondering", "--tolerance-ms", "30", "--record", "g.tsv",
         "--sprt", "0,5,0.05,0.1", "--max-memory", "0", "--threads", "4", "--games-per-process", "10"}));
    // ToolRequest is a variant that holds a string when the words are refused. Stopping here
    // prints that reason; going on to std::get with the wrong alternative would throw instead.
    ASSERT_TRUE(std::holds_alternative<MatchRequest>(request)) << std::get<std::string>(request);
    // A reference into request, valid only as long as that variable lives.
    const MatchRequest& match = std::get<MatchRequest>(request);
    EXPECT_EQ(match.settings.engines[0], "./a THREADS 2");
    EXPECT_EQ(match.openingsPath, "o.txt");
    EXPECT_EQ(match.settings.games, 40);
    EXPECT_EQ(match.settings.game.size, 20);
    EXPECT_EQ(match.settings.game.rule, 0);
    EXPECT_EQ(match.settings.game.time.gameMs, 120000);
    EXPECT_EQ(match.settings.game.time.moveMs, 5000);
    EXPECT_EQ(match.settings.game.time.incrementMs, 100);
    EXPECT_TRUE(match.settings.game.time.clocked());
    EXPECT_TRUE(match.settings.game.pondering);
    EXPECT_EQ(match.settings.game.toleranceMs, 30);
    EXPECT_EQ(match.settings.concurrency, 2);
    EXPECT_EQ(match.settings.recordPath, "g.tsv");
    // Has to stop the test when empty, since the next lines dereference the optional.
    ASSERT_TRUE(match.settings.sprt.has_value());
    // The four numbers of "0,5,0.05,0.1" are told apart by position: the second is elo1, the last
    // beta.
    EXPECT_DOUBLE_EQ(match.settings.sprt->elo1, 5);
    EXPECT_DOUBLE_EQ(match.settings.sprt->beta, 0.1);
    // An explicit 0 is kept as 0 and not replaced by the default of 350 * 1024 * 1024 bytes.
    EXPECT_EQ(match.settings.game.maxMemoryBytes, 0);
    EXPECT_EQ(match.settings.game.threads, 4);
    EXPECT_EQ(match.settings.gamesPerProcess, 10);

    // Held by value because the parsed variant is a temporary that is gone after this statement.
    const MatchRequest plain = std::get<MatchRequest>(parseToolOptions(kMatch));
    EXPECT_EQ(plain.settings.games, 0);  // every opening twice
    EXPECT_EQ(plain.settings.game.rule, 1);
    EXPECT_FALSE(plain.settings.game.pondering);
    EXPECT_FALSE(plain.settings.sprt.has_value());
    EXPECT_EQ(plain.settings.game.maxMemoryBytes, 367001600);  // 350 MB, as tournaments give
    EXPECT_EQ(plain.settings.game.threads, 0);                  // not sent
    EXPECT_EQ(plain.settings.gamesPerProcess, 0);               // one process for all the games of its pair

    // A rule may be given by name as well as by number: caro gives the same 8 as the digit would.
    EXPECT_EQ(std::get<MatchRequest>(parseToolOptions(matchWith({"--rule", "caro"}))).settings.game.rule, 8);

    // The capital in "Renju" is accepted too. A depth without any time option leaves the game
    // without a clock.
    const MatchRequest byDepth = std::get<MatchRequest>(parseToolOptions(matchWith({"--depth", "6", "--rule", "Renju"})));
    EXPECT_EQ(byDepth.settings.game.rule, 4);
    EXPECT_FALSE(byDepth.settings.game.time.clocked());
    EXPECT_EQ(byDepth.settings.game.time.depth, 6);
}

// The word --make-openings turns the result into the variant's other settings type. Options such
// as --size, --rule and --depth are taken in both modes.
TEST(ToolOptions, OpeningMakerTakesItsSettings) {
    ToolRequest request =
        parseToolOptions({"--make-openings", "--engine", "./e", "--output", "o.txt", "--size", "20", "--stones", "3-4",
                          "--depth", "16", "--black-scores", "-60,-10", "--seed", "9", "--rule", "8"});
    ASSERT_TRUE(std::holds_alternative<OpeningMakerSettings>(request)) << std::get<std::string>(request);
    const OpeningMakerSettings& maker = std::get<OpeningMakerSettings>(request);
    EXPECT_EQ(maker.size, 20);
    // "3-4" is split at the dash into the fewest and the most stones.
    EXPECT_EQ(maker.fewestStones, 3);
    EXPECT_EQ(maker.mostStones, 4);
    EXPECT_EQ(maker.depth, 16);
    // "-60,-10" begins with a dash, yet it must be read as the option's value and not as another
    // option.
    EXPECT_EQ(maker.screenWindow.lowest, -60);
    EXPECT_EQ(maker.screenWindow.highest, -10);
    EXPECT_EQ(maker.seed, 9u);
    EXPECT_EQ(maker.rule, 8);
    EXPECT_EQ(maker.confirmMs, 0);  // no confirmation unless asked
    EXPECT_TRUE(maker.candidatesPath.empty());

    // The confirmation's window is the screen's unless given.
    const std::vector<std::string> base = {"--make-openings", "--engine", "./e", "--output", "o.txt"};
    // Puts the required words in front of the given ones and unpacks the settings. A refused
    // command makes std::get throw, which fails the test.
    auto makerWith = [&base](std::vector<std::string> more) {
        more.insert(more.begin(), base.begin(), base.end());
        return std::get<OpeningMakerSettings>(parseToolOptions(more));
    };
    const OpeningMakerSettings confirming = makerWith({"--black-scores", "-200,0", "--confirm-ms", "20000"});
    EXPECT_EQ(confirming.confirmMs, 20000);
    // No --depth was given here, so this is the default.
    EXPECT_EQ(confirming.depth, 14);
    EXPECT_EQ(confirming.confirmWindow.lowest, -200);
    EXPECT_EQ(confirming.confirmWindow.highest, 0);
    // Depth 0 is accepted only because --confirm-ms leaves a search to run; without it the same
    // depth is refused, as a case in the next test shows.
    const OpeningMakerSettings fromFile = makerWith({"--depth", "0", "--confirm-ms", "500", "--confirm-black-scores",
                                                     "-120,-40", "--candidates", "old.txt"});
    EXPECT_EQ(fromFile.depth, 0);
    EXPECT_EQ(fromFile.screenWindow.lowest, -120);  // the default, unused without a screen
    EXPECT_EQ(fromFile.confirmWindow.lowest, -120);
    EXPECT_EQ(fromFile.confirmWindow.highest, -40);
    EXPECT_EQ(fromFile.candidatesPath, "old.txt");
}

// Each command must come back as the string alternative, with the expected words somewhere in it.
TEST(ToolOptions, RefusedWithAReason) {
    struct Case {
        std::vector<std::string> words;
        // Matched as a substring, so the message may say more around it, but rewording this part
        // breaks the case.
        const char* reason;  // a part of the message
    };
    // The faults covered include a value just outside its range (size 21 where 20 is the highest),
    // a list too short (three SPRT numbers of four), bounds in the wrong order ("4-2", "10,-10"),
    // options that exclude each other, and options of the other mode, tried in both directions.
    const Case cases[] = {
        {{"--first", "a", "--second", "b"}, "needs --first, --second and --openings"},
        {matchWith({"--rule", "2"}),
         "--rule takes freestyle, exact5, renju or caro (INFO RULE 0, 1, 4 or 8), not \"2\""},
        {matchWith({"--nodes", "1000", "--depth", "4"}), "exclude each other"},
        {matchWith({"--depth", "4", "--move-ms", "500"}), "--move-ms sets a clock"},
        {matchWith({"--size", "21"}), "--size takes a number from 5 to 20"},
        {matchWith({"--games", "ten"}), "--games takes a number"},
        {matchWith({"--threads", "0"}), "--threads takes a number from 1 to 64"},
        {matchWith({"--max-memory", "-1"}), "--max-memory takes a number from 0"},
        {matchWith({"--sprt", "5,0,0.05,0.05"}), "--sprt takes"},
        {matchWith({"--sprt", "0,5,0.05"}), "--sprt takes"},
        {matchWith({"--count", "5"}), "--count belongs to --make-openings"},
        {matchWith({"--record"}), "--record needs a value"},
        {matchWith({"--colour", "black"}), "unknown option --colour"},
        {{"--make-openings", "--engine", "e", "--output", "o", "--games", "4"}, "--games is a match option"},
        {{"--make-openings", "--engine", "e", "--output", "o", "--stones", "4-2"}, "--stones takes"},
        {{"--make-openings", "--engine", "e", "--output", "o", "--black-scores", "10,-10"}, "--black-scores takes"},
        {{"--make-openings", "--engine", "e", "--output", "o", "--size", "5", "--radius", "3"}, "beyond the board"},
        {{"--make-openings", "--engine", "e", "--output", "o", "--depth", "0"}, "--depth 0 leaves no search"},
        {{"--make-openings", "--engine", "e", "--output", "o", "--confirm-black-scores", "-9,9"}, "needs --confirm-ms"},
        {{"--make-openings", "--engine", "e", "--output", "o", "--confirm-ms", "9", "--confirm-black-scores", "9"},
         "--confirm-black-scores takes LO,HI"},
        {{"--make-openings", "--engine", "e", "--output", "o", "--confirm-ms", "-1"}, "--confirm-ms takes a number"},
        {{"--make-openings", "--engine", "e", "--output", "o", "--candidates", "c", "--seed", "2"},
         "--seed shapes random openings"},
        {matchWith({"--confirm-ms", "100"}), "--confirm-ms belongs to --make-openings"},
    };
    for (const Case& c : cases) {
        const ToolRequest request = parseToolOptions(c.words);
        // A command wrongly accepted ends the whole loop, leaving later cases unchecked; the
        // printed reason tells which case it was.
        ASSERT_TRUE(std::holds_alternative<std::string>(request)) << c.reason;
        // A wrong message only marks a failure and prints the full text, so the remaining cases
        // still run.
        EXPECT_NE(std::get<std::string>(request).find(c.reason), std::string::npos) << std::get<std::string>(request);
    }
}

}  // namespace
}  // namespace morrow::match
