/*
 * Turns the words of the command line into filled settings or the text of an error.
 * parseToolOptions first puts the words into a map from option name to value, lets --help win,
 * then chooses between a match and the making of openings and refuses options of the other mode.
 * readMatch and readMaker take the values from that map, with the defaults of the settings structs
 * as fallbacks. A bad number or rule does not stop them at once: it is noted in the shared
 * OptionValues, and both readers must test that error before the settings are returned.
 */
#include "match/match_options.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "harness/number_text.h"
#include "harness/rule_names.h"

namespace morrow::match {

// main prints this on stdout for --help and on stderr after an error. The defaults here are
// written out by hand, while the parser takes them from the settings structs, so a default changed
// there has to be changed here too.
const char* const kUsage =
    "usage:\n"
    "  morrow-match --first CMD --second CMD --openings FILE [options]\n"
    "      --games N           games to play (default: every opening twice); game 2k and 2k+1 play\n"
    "                          opening k, the first engine black in the first of them\n"
    "      --size N            board size, 5 to 20 (default 15)\n"
    "      --rule R            freestyle (five or more wins), exact5 (exactly five, the default),\n"
    "                          renju, caro, or their INFO RULE numbers 0, 1, 4, 8\n"
    "      --game-ms N         each side's time per game, 0 for none (default 10000)\n"
    "      --move-ms N         time per move (default 1000)\n"
    "      --increment-ms N    added after each move (default 0)\n"
    "      --nodes N           no clock: N nodes per move (INFO MAX_NODE)\n"
    "      --depth N           no clock: depth N per move (INFO MAX_DEPTH)\n"
    "      --concurrency N     games at once (default 1)\n"
    "      --pondering         INFO PONDERING 1 to both engines\n"
    "      --max-memory BYTES  INFO MAX_MEMORY before each engine's first move of every game, after\n"
    "                          START and the clock, with the rule (default 367001600; 0 sends none)\n"
    "      --threads N         INFO THREAD_NUM N there too (default: not sent)\n"
    "      --games-per-process N  start each engine process anew after N games (default 0: never;\n"
    "                          each match starts fresh processes)\n"
    "      --tolerance-ms N    a move this far past the turn limit is still in time (default 100);\n"
    "                          the match clock has no tolerance\n"
    "      --silence-ms N      quiet this long past its time, an engine has fallen silent (default 10000)\n"
    "      --record FILE       save every game, one a line (see README)\n"
    "      --sgf FILE          save every game as SGF (Gomoku, GM[4]), one game a line\n"
    "      --pgn FILE          save every game's players and result as PGN, for rating tools\n"
    "      --data FILE         save every searched position with its score and the game's result\n"
    "                          (training data for the evaluation's tuner, see README)\n"
    "      --sprt E0,E1,A,B    stop once the SPRT of elo1 E1 against elo0 E0 decides (error rates A, B);\n"
    "                          it decides on the pairs' scores (games 2k and 2k+1, the pentanomial\n"
    "                          approximation); the ratio over the games is shown beside\n"
    "  morrow-match --make-openings --engine CMD --output FILE [options]\n"
    "      --size N  --rule R (as for a match)  --count N (300)  --depth N (14)  --black-scores LO,HI (-120,-40: the\n"
    "      scores kept, seen from black, in the engine's printed units; the engine must take YXHASHCLEAR)\n"
    "      --stones A-B (2-5)  --radius N (3)  --seed N (1)  --concurrency N (1)  --silence-ms N (60000)\n"
    "      --confirm-ms N      confirm each opening the depth search keeps with a search of N ms on one\n"
    "                          thread (a turn limit, no match clock), kept when it proves no result and\n"
    "                          scores black within --confirm-black-scores LO,HI (default: --black-scores);\n"
    "                          with --depth 0 there is no depth search\n"
    "      --candidates FILE   judge the openings of FILE in turn instead of random ones\n"
    "An engine command is split at blanks (quotes keep a word together); each engine runs in a\n"
    "temporary folder of its own.\n";

namespace {

// Words that take no value; after any other option the next word is consumed as its value. A new
// flag also has to be in the set of its mode, or it is refused as unknown. --help is in neither
// and is tested by name.
const std::set<std::string> kFlags = {"--pondering", "--make-openings", "--help"};
// An option that exists in both modes, such as --size or --depth, has to be in both sets, because
// the mode check looks in one of them alone.
const std::set<std::string> kMatchOptions = {"--first",      "--second",      "--openings",     "--games",
                                             "--size",       "--rule",        "--game-ms",      "--move-ms",
                                             "--increment-ms", "--nodes",     "--depth",        "--concurrency",
                                             "--pondering",  "--tolerance-ms", "--silence-ms",  "--record",
                                             "--data",       "--sprt",        "--max-memory",   "--threads",
                                             "--games-per-process", "--sgf",   "--pgn"};
// --make-openings is listed here as well, so that the word that chooses the mode passes the check
// of that mode.
const std::set<std::string> kMakerOptions = {"--make-openings", "--engine", "--output",      "--size",
                                             "--rule",          "--count",  "--depth",       "--black-scores",
                                             "--stones",        "--radius", "--seed",        "--concurrency",
                                             "--silence-ms",    "--confirm-ms", "--confirm-black-scores",
                                             "--candidates"};

using harness::readNumber;

// The values of the options given, each checked against its range.
class OptionValues {
public:
    // Empty while the numbers and rules read so far are good, then the first complaint; later ones
    // do not replace it.
    std::string error;

    // Tells an option that was given from one left at its default, which the value cannot show:
    // --game-ms 10000 equals the default and still clashes with --nodes.
    bool has(const std::string& name) const { return values.count(name) != 0; }
    // For the output files of a match the empty fallback means that the file is not written.
    std::string text(const std::string& name, std::string fallback = {}) const {
        const auto found = values.find(name);
        return found == values.end() ? fallback : found->second;
    }

    // Reads a number from low to high, both ends included. An option not given yields the fallback
    // without a range check, so a default may lie outside the range: main takes 0 games as every
    // opening twice, yet --games 0 is refused.
    template <typename Number>
    Number number(const std::string& name, Number fallback, Number low, Number high) {
        if (!has(name)) return fallback;
        const std::optional<Number> value = readNumber<Number>(text(name));
        // The test for a missing value has to come first, since the comparisons dereference the
        // optional.
        if (!value || *value < low || *value > high) {
            if (error.empty())
                error = name + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
                        ", not \"" + text(name) + "\"";
            // This value only lets the reading go on; the caller returns the error instead of the
            // settings.
            return fallback;
        }
        return *value;
    }

    // A rule by name or INFO RULE number (harness/rule_names.h).
    int rule(const std::string& name, int fallback) {
        if (!has(name)) return fallback;
        const std::optional<int> value = harness::readRule(text(name));
        if (value) return *value;
        // As in number(), the first complaint is kept and the fallback is returned, so the caller
        // has to look at error.
        if (error.empty()) error = name + " takes " + harness::ruleChoices() + ", not \"" + text(name) + "\"";
        return fallback;
    }

    // Keys keep their dashes, and a flag maps to an empty string. An option given twice keeps the
    // later value.
    std::map<std::string, std::string> values;
};

// Cuts the text at its first three commas; the fourth piece runs to the end. In "0,5,0.05,0.1" the
// commas are at 1, 3 and 8, which gives 0, 5, 0.05 and 0.1. Too few commas, a piece that is no
// number or a value out of range all give nullopt, and readMatch has one message for them.
std::optional<SprtSettings> readSprt(const std::string& text) {
    double numbers[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = i < 3 ? text.find(',', at) : text.size();
        if (comma == std::string::npos) return std::nullopt;
        const std::optional<double> value = readNumber<double>(std::string_view(text).substr(at, comma - at));
        if (!value) return std::nullopt;
        numbers[i] = *value;
        at = comma + 1;
    }
    const SprtSettings sprt{numbers[0], numbers[1], numbers[2], numbers[3]};
    // The conditions are negated so that a NaN, for which each comparison is false, is refused
    // too. The ends 0 and 0.5 are themselves out of range.
    if (!(sprt.elo0 < sprt.elo1) || !(sprt.alpha > 0 && sprt.alpha < 0.5) || !(sprt.beta > 0 && sprt.beta < 0.5))
        return std::nullopt;
    return sprt;
}

// "LO,HI" with LO <= HI.
std::optional<BlackScoreWindow> readWindow(const std::string& text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    // For "-120,-40" the comma is at 4, so the parts are -120 and -40. Equal ends pass, as a
    // window of a single score.
    const auto lowest = readNumber<int>(std::string_view(text).substr(0, comma));
    const auto highest = readNumber<int>(std::string_view(text).substr(comma + 1));
    if (!lowest || !highest || *highest < *lowest) return std::nullopt;
    return BlackScoreWindow{*lowest, *highest};
}

// Works in three steps: the options a match cannot do without, then each value by itself, then the
// rules between options. The last step relies on values that were read without error.
ToolRequest readMatch(OptionValues& options) {
    MatchRequest request;
    MatchSettings& settings = request.settings;
    for (const char* name : {"--first", "--second", "--openings"})
        if (!options.has(name)) return std::string("a match needs --first, --second and --openings");
    settings.engines = {options.text("--first"), options.text("--second")};
    request.openingsPath = options.text("--openings");
    settings.recordPath = options.text("--record");
    settings.dataPath = options.text("--data");
    settings.sgfPath = options.text("--sgf");
    settings.pgnPath = options.text("--pgn");
    settings.games = options.number("--games", settings.games, 1, 1000000);
    settings.concurrency = options.number("--concurrency", settings.concurrency, 1, 64);
    settings.gamesPerProcess = options.number("--games-per-process", settings.gamesPerProcess, 0, 1000000);
    GameSettings& game = settings.game;
    // Number is spelled out here because the plain 0 and INT64_MAX have different types and would
    // leave the deduction ambiguous.
    game.maxMemoryBytes = options.number<std::int64_t>("--max-memory", game.maxMemoryBytes, 0, INT64_MAX);
    // The range starts at 1, so the way to send no THREAD_NUM is to leave the option out.
    game.threads = options.number("--threads", game.threads, 1, 64);
    game.size = options.number("--size", game.size, 5, 20);
    game.rule = options.rule("--rule", game.rule);
    game.pondering = options.has("--pondering");
    game.toleranceMs = options.number("--tolerance-ms", game.toleranceMs, 0, 60000);
    game.silenceMs = options.number("--silence-ms", game.silenceMs, 100, 3600000);
    TimeControl& time = game.time;
    time.gameMs = options.number("--game-ms", time.gameMs, 0, 1000000000);
    time.moveMs = options.number("--move-ms", time.moveMs, 1, 1000000000);
    time.incrementMs = options.number("--increment-ms", time.incrementMs, 0, 1000000000);
    time.nodes = options.number<std::int64_t>("--nodes", time.nodes, 1, INT64_MAX);
    time.depth = options.number("--depth", time.depth, 1, 99);
    // Has to come before the checks below, because a value that failed was replaced by its
    // fallback and would be judged as if it had been asked for.
    if (!options.error.empty()) return options.error;
    if (options.has("--nodes") && options.has("--depth")) return std::string("--nodes and --depth exclude each other");
    // --silence-ms and --pondering are not in this list and may be combined with a node or depth
    // limit.
    if (!time.clocked())
        for (const char* name : {"--game-ms", "--move-ms", "--increment-ms", "--tolerance-ms"})
            if (options.has(name)) return std::string(name) + " sets a clock, which --nodes and --depth leave out";
    // Without the option the optional stays empty, which the runner takes as no test. A text that
    // cannot be read ends the parsing, so a match does not run without the test it was asked for.
    if (options.has("--sprt")) {
        settings.sprt = readSprt(options.text("--sprt"));
        if (!settings.sprt)
            return std::string("--sprt takes elo0,elo1,alpha,beta with elo0 < elo1 and both error rates in (0, 0.5)");
    }
    return request;
}

// Follows the order of readMatch: required options, single values, then the rules between them.
// Here the --stones range and the score windows are read after the error check, and they return
// their own messages directly.
ToolRequest readMaker(OptionValues& options) {
    OpeningMakerSettings settings;
    if (!options.has("--engine") || !options.has("--output"))
        return std::string("--make-openings needs --engine and --output");
    settings.engine = options.text("--engine");
    settings.outputPath = options.text("--output");
    settings.size = options.number("--size", settings.size, 5, 20);
    settings.rule = options.rule("--rule", settings.rule);
    settings.count = options.number("--count", settings.count, 1, 1000000);
    // Unlike the --depth of a match, 0 is accepted: it means no depth search, and a check below
    // then insists on --confirm-ms.
    settings.depth = options.number("--depth", settings.depth, 0, 99);
    settings.confirmMs = options.number("--confirm-ms", settings.confirmMs, 0, 3600000);
    settings.radius = options.number("--radius", settings.radius, 1, 9);
    settings.seed = options.number<std::uint32_t>("--seed", settings.seed, 0, UINT32_MAX);
    settings.concurrency = options.number("--concurrency", settings.concurrency, 1, 64);
    settings.silenceMs = options.number("--silence-ms", settings.silenceMs, 100, 3600000);
    if (!options.error.empty()) return options.error;
    if (options.has("--stones")) {
        const std::string stones = options.text("--stones");
        const std::size_t dash = stones.find('-');
        // Without a dash, find gives npos and substr(0, npos) is the whole text, so "4" means 4 to
        // 4. "2-5" is cut at index 1 into 2 and 5.
        const auto fewest = readNumber<int>(std::string_view(stones).substr(0, dash));
        const auto most = dash == std::string::npos ? fewest : readNumber<int>(std::string_view(stones).substr(dash + 1));
        if (!fewest || !most || *fewest < 1 || *most < *fewest || *most > 10)
            return std::string("--stones takes A-B with 1 <= A <= B <= 10");
        settings.fewestStones = *fewest;
        settings.mostStones = *most;
    }
    // Ties each name to the member it fills, so that both windows are read and refused in the same
    // way. A window not given keeps its default for now.
    for (const auto& [name, window] : {std::pair{"--black-scores", &settings.screenWindow},
                                       std::pair{"--confirm-black-scores", &settings.confirmWindow}}) {
        if (!options.has(name)) continue;
        const std::optional<BlackScoreWindow> read = readWindow(options.text(name));
        if (!read) return std::string(name) + " takes LO,HI with LO <= HI";
        *window = *read;
    }
    // Has to follow the loop: with --black-scores -100,-50 alone, the confirming search gets -100
    // to -50 as well, and not the default window.
    if (!options.has("--confirm-black-scores")) settings.confirmWindow = settings.screenWindow;
    // Without a confirming search the depth search has to do the judging, and a window for the
    // confirmation would have no effect, so it is refused rather than ignored.
    if (settings.confirmMs == 0) {
        if (settings.depth == 0) return std::string("--depth 0 leaves no search without --confirm-ms");
        if (options.has("--confirm-black-scores")) return std::string("--confirm-black-scores needs --confirm-ms");
    }
    if (options.has("--candidates")) {
        for (const char* name : {"--stones", "--radius", "--seed"})
            if (options.has(name))
                return std::string(name) + " shapes random openings, which --candidates replaces";
        settings.candidatesPath = options.text("--candidates");
    }
    // A square of radius r is 2r + 1 points wide: radius 3 needs 7 points, so a board of 5 takes a
    // radius of 2 at most.
    if (2 * settings.radius + 1 > settings.size) return std::string("--radius reaches beyond the board");
    return settings;
}

}  // namespace

// Goes through the words from left to right and stops at the first that is unknown or lacks its
// value, so an unknown word is reported even when --help came before it.
ToolRequest parseToolOptions(const std::vector<std::string>& words) {
    OptionValues options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!kMatchOptions.count(word) && !kMakerOptions.count(word) && word != "--help")
            return "unknown option " + word;
        if (kFlags.count(word)) {
            options.values[word] = "";
        } else if (i + 1 == words.size()) {
            return word + " needs a value";
        } else {
            // The next word is taken as it stands, even when it looks like an option: in "--first
            // --second x" the value of --first is "--second", and x is then reported as unknown.
            options.values[word] = words[++i];
        }
    }
    // Has to come before the mode check, which would refuse --help because neither set holds it.
    if (options.has("--help")) return HelpRequest{};
    // Decided once the whole line is in the map, so --make-openings may stand anywhere among the
    // words.
    const bool making = options.has("--make-openings");
    // The map is walked in the order of the names, so of several misplaced options the
    // alphabetically first is the one reported.
    for (const auto& [name, value] : options.values)
        if (!(making ? kMakerOptions : kMatchOptions).count(name))
            return name + (making ? " is a match option" : " belongs to --make-openings");
    return making ? readMaker(options) : readMatch(options);
}

}  // namespace morrow::match
