/*
 * Turns the tool's command line into one request, or into the text of an error. The first word
 * chooses between the two exports and a self-play run; collect() then sorts the words after it
 * into options with their raw values, and the request function of that command converts and checks
 * them. Errors travel as strings, an empty one meaning that all is well, and leave through the
 * string alternative of SelfPlayRequest. File names are passed on unopened.
 */
#include "selfplay/selfplay_options.h"

#include <map>
#include <optional>
#include <set>

#include "harness/number_text.h"
#include "harness/rule_names.h"
#include "protocol/info_command.h"

namespace morrow::selfplay {

// The defaults and the board sizes are written out here by hand. A change to GameSettings,
// kDefaultNodes or the limits used in playRequest has to be made in this text too.
const char* const kSelfPlayUsage =
    "usage:\n"
    "  morrow-selfplay --output FILE --games N [options]\n"
    "      plays the engine against itself in this process (one search thread) and appends the\n"
    "      games to FILE until it holds N; run again to resume (a torn last record is dropped)\n"
    "      --seed S            the games' seed (default 1): a game depends on the seed, its index,\n"
    "                          the settings and the engine build only\n"
    "      --size N            board size, 5 to 20 (default 15)\n"
    "      --rule R            freestyle (five or more wins), exact5 (exactly five, the default),\n"
    "                          renju, caro, or their INFO RULE numbers 0, 1, 4, 8\n"
    "      --nodes N           nodes per move (default 40000)\n"
    "      --shard K/N         play only the game indices i with i % N == K (default 0/1)\n"
    "      --openings FILE     balanced openings, one a line (openings/15x15.txt); without it every\n"
    "                          opening is random (2 to 5 stones near the centre, no threat)\n"
    "      --openings-share Q  the chance that a game starts from the file's openings (default 0.5)\n"
    "      --random-plies R    the first R moves after the opening may be random (default 6)\n"
    "      --random-chance Q   the chance of each of them to be random (default 0.5)\n"
    "      --random-among K    a random move is one of the search's first K root moves (default 4)\n"
    "      --weights FILE      both sides evaluate with the network of this weight file (for the rules\n"
    "                          it serves); without it, with the hand-written evaluation. The file is\n"
    "                          not recorded in the games: name it in the command kept with them\n"
    "  morrow-selfplay export-eval --games A.games [B.games ...] --output OUT.eval\n"
    "      writes the hand-written static evaluation (no search, bias 0) of every searched\n"
    "      position of the games, in file order, with whether the position is quiet\n"
    "  morrow-selfplay export-order --games A.games [B.games ...] --output OUT.order [--every N]\n"
    "      writes the move picker's order at the root (fresh ordering tables, no table move) of\n"
    "      every searched position of the games, in file order; --every N keeps only the games\n"
    "      whose id is a multiple of N (10: the trainer's held-out games)\n";

namespace {

// The names collect() lets through for a run. A new option needs its name here, or it is refused
// as unknown, and a reader in playRequest, or it is accepted without effect.
const std::set<std::string> kPlayOptions = {"--output",   "--games",          "--seed",         "--size",
                                            "--rule",     "--nodes",          "--shard",        "--openings",
                                            "--openings-share", "--random-plies", "--random-chance", "--random-among",
                                            "--weights"};
// export-eval has no --every, so giving it there is an unknown option.
const std::set<std::string> kExportOptions = {"--games", "--output"};
const std::set<std::string> kOrderOptions = {"--games", "--output", "--every"};

// Each option's values as given: several for export's --games, one for the rest.
using OptionWords = std::map<std::string, std::vector<std::string>>;

// The number the text is, when it lies within [low, high].
template <typename Number>
std::optional<Number> numberIn(const std::string& text, Number low, Number high) {
    const std::optional<Number> value = harness::readNumber<Number>(text);
    // Both ends are allowed. Text that is no number and a number out of range give the same empty
    // result, so callers report them with one message.
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

// Collects the options after `first`; an error for an unknown option, a
// missing value, or several values where one is taken.
std::string collect(const std::vector<std::string>& words, std::size_t first, const std::set<std::string>& known,
                    const std::string& listOption, OptionWords& options) {
    // There is no step in the loop head because the inner loop moves i past the values to the next
    // option. "--games a b --output c" becomes --games with a and b, and --output with c.
    for (std::size_t i = first; i < words.size();) {
        // Bound to the word itself, so it still names the option after i has moved on.
        const std::string& name = words[i];
        if (!known.count(name)) return "unknown option \"" + name + "\"";
        if (options.count(name)) return name + " is given twice";
        // This makes the entry, which is also what the test for a second use looks for.
        std::vector<std::string>& values = options[name];
        // A word starting with "--" ends the values, so no value can begin that way; one with a
        // single dash, such as -1, is taken as a value.
        for (++i; i < words.size() && !words[i].starts_with("--"); ++i) values.push_back(words[i]);
        // Thanks to this, every option in the map has at least one value, and the readers below
        // may call front() without asking.
        if (values.empty()) return name + " needs a value";
        // The play command passes an empty listOption, which equals none of its option names, so
        // there each option takes a single value.
        if (values.size() > 1 && name != listOption) return name + " takes one value";
    }
    return {};
}

// Reads option `name` into value when it was given, within [low, high].
template <typename Number>
void readNumber(const OptionWords& options, const std::string& name, Number low, Number high, Number& value,
                std::string& error) {
    const auto found = options.find(name);
    // An option left out keeps the default already in `value`. Once an error is set, later calls
    // do nothing, so calls can follow one another unchecked and the first error read is the one
    // reported.
    if (found == options.end() || !error.empty()) return;
    if (const std::optional<Number> number = numberIn(found->second.front(), low, high)) {
        value = *number;
        return;
    }
    // The limits in the message are the ones tested, so the two cannot drift apart.
    error = name + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
            found->second.front() + "\"";
}

// Starts from the defaults of RunSettings and GameSettings and overwrites only what was given. All
// readers share one `error`, which is looked at once, after the last of them.
SelfPlayRequest playRequest(const OptionWords& options) {
    if (!options.count("--output") || !options.count("--games")) return std::string("--output and --games are needed");
    PlayRequest request;
    RunSettings& run = request.run;
    GameSettings& game = run.game;
    run.outputPath = options.at("--output").front();
    std::string error;
    // 0 is allowed: runSelfPlay then plays nothing, but still checks the file or starts it with
    // its header.
    readNumber<std::uint32_t>(options, "--games", 0, 0xFFFFFFFFu, run.games, error);
    readNumber<std::uint64_t>(options, "--seed", 0, UINT64_MAX, game.seed, error);
    readNumber(options, "--size", kMinBoardSize, kMaxBoardSize, game.size, error);
    // Skipped after an earlier error, as readNumber does, so that the first message is kept.
    if (const auto rule = options.find("--rule"); rule != options.end() && error.empty()) {
        const std::string& text = rule->second.front();
        if (const std::optional<int> infoRule = harness::readRule(text))
            game.rule = ruleFromInfo(*infoRule);
        else
            error = "--rule takes " + harness::ruleChoices() + ", not \"" + text + "\"";
    }
    // The upper end is the largest 32-bit number because play() stores the node count in the game
    // record as 32 bits; a larger one would not match when the file is resumed.
    readNumber<std::int64_t>(options, "--nodes", 1, 0xFFFFFFFF, game.nodes, error);
    // 0 turns random moves off, whatever the chance is.
    readNumber(options, "--random-plies", 0, kMaxStones, game.randomPlies, error);
    readNumber(options, "--random-chance", 0.0, 1.0, game.randomChance, error);
    // At least 1, as a random ply draws its move from this many leading ones.
    readNumber(options, "--random-among", 1, kMaxStones, game.randomAmong, error);
    readNumber(options, "--openings-share", 0.0, 1.0, game.openingsShare, error);
    if (const auto shard = options.find("--shard"); shard != options.end() && error.empty()) {
        const std::string& text = shard->second.front();
        const std::size_t slash = text.find('/');
        // N is read before K because it sets K's upper limit. Without a slash there is no count,
        // and so no K either.
        const std::optional<std::uint32_t> count =
            slash == std::string::npos ? std::nullopt : numberIn<std::uint32_t>(text.substr(slash + 1), 1, 1u << 20);
        // As N is at least 1, N - 1 cannot wrap below zero. "1/4" gives K = 1 out of 0 to 3 and
        // plays the indices 1, 5, 9 and so on; "4/4" is refused.
        const std::optional<std::uint32_t> k =
            count ? numberIn<std::uint32_t>(text.substr(0, slash), 0, *count - 1) : std::nullopt;
        // An empty k stands for every way the text can be wrong: no slash, a bad N or a bad K.
        if (!k) error = "--shard takes K/N with 0 <= K < N, not \"" + text + "\"";
        if (k) {
            run.shard = *k;
            run.shardCount = *count;
        }
    }
    if (!error.empty()) return error;
    // Only the path is kept, and the list of openings in the settings stays empty here: whoever
    // takes the request has to fill it from the file before the run.
    if (options.count("--openings")) request.openingsPath = options.at("--openings").front();
    if (options.count("--weights")) request.weightsPath = options.at("--weights").front();
    return request;
}

SelfPlayRequest exportRequest(const OptionWords& options) {
    if (!options.count("--output") || !options.count("--games"))
        return std::string("export-eval needs --games and --output");
    EvalExportSettings settings;
    // The one option with several values; their order is kept, and the positions are exported in
    // it.
    settings.gamesPaths = options.at("--games");
    settings.outputPath = options.at("--output").front();
    return settings;
}

SelfPlayRequest orderRequest(const OptionWords& options) {
    if (!options.count("--output") || !options.count("--games"))
        return std::string("export-order needs --games and --output");
    OrderExportSettings settings;
    settings.gamesPaths = options.at("--games");
    settings.outputPath = options.at("--output").front();
    std::string error;
    // Without --every the modulus keeps the default of OrderExportSettings. 0 is refused, since
    // the games kept are those whose id is a multiple of this number.
    readNumber<std::uint32_t>(options, "--every", 1, 0xFFFFFFFFu, settings.gameIdModulus, error);
    if (!error.empty()) return error;
    return settings;
}

}  // namespace

SelfPlayRequest parseSelfPlayOptions(const std::vector<std::string>& words) {
    // Help is recognised only as the single word; next to other words, --help is reported as an
    // unknown option.
    if (words.size() == 1 && words.front() == "--help") return HelpRequest{};
    // With no words at all the command is empty, which leads to the play branch and its message
    // that --output and --games are needed.
    const std::string command = words.empty() ? "" : words.front();
    OptionWords options;
    std::string error;
    if (command == "export-eval" || command == "export-order") {
        // Starts at 1 to step over the command word. Both exports take a list of files for
        // --games.
        error = collect(words, 1, command == "export-eval" ? kExportOptions : kOrderOptions, "--games", options);
        if (!error.empty()) return error;
        return command == "export-eval" ? exportRequest(options) : orderRequest(options);
    }
    // A run has no command word, so reading starts at 0. A mistyped command ends up here too and
    // is reported as an unknown option.
    error = collect(words, 0, kPlayOptions, "", options);
    if (!error.empty()) return error;
    return playRequest(options);
}

}  // namespace morrow::selfplay
