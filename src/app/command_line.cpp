/*
 * Turns the command line into options and builds the help text, both from the table kWords, so a
 * word is recognised and listed from one entry. parseCommandLine walks the words from left to
 * right, finds each one's entry, takes the next word where a value is needed and stops at the
 * first error. Contradictions are checked after the walk, so word order does not matter for them.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "protocol/parsing.h"

namespace morrow {

namespace {

// parseCommandLine branches on the first of the names; a new entry also needs a branch there, or
// its word is accepted without effect, as TRACE is.
struct Word {
    std::string_view names;  // the word, or the words that mean the same, upper case, separated by blanks
    std::string_view value;  // the value it takes, empty for none
    std::string_view meaning;
};

// Every word the command line takes, in the order --help lists them.
constexpr Word kWords[] = {
    {"BENCH", "", "run the benchmark (fixed positions to a fixed depth, speed on standard error) and end"},
    {"PONDERING", "", "start with pondering on (as INFO PONDERING 1)"},
    {"THREADS", "n", "search threads, 1 to 64 (as INFO THREAD_NUM)"},
    {"MULTIPV", "n", "number of best lines the search reports"},
    {"DATABASE", "path", "attach the position database stored in that file"},
    {"NETWORK", "", "evaluate with the built-in network, its policy ordering the moves when it has one"},
    {"POLICY", "", "keep the hand-written evaluation, the network's policy ordering the moves"},
    {"NOPOLICY", "", "order the moves without the network's policy"},
    {"WEIGHTS", "path", "use the network of that weight file instead of the built-in one"},
    {"TRACE DEBUG INFO WARN ERROR", "", "accepted, no effect (log levels some managers pass)"},
    {"--HELP -H", "", "list these words and end"},
    {"--VERSION", "", "print the name, version, build and evaluation, and end"},
};

// The entry that has the upper-cased word among its names, or null.
const Word* findWord(std::string_view word) {
    for (const Word& w : kWords) {
        for (std::string_view names = w.names; !names.empty();) {
            const std::size_t blank = std::min(names.find(' '), names.size());
            if (names.substr(0, blank) == word) return &w;
            // The last name has no blank after it, and remove_prefix must not pass the end:
            // "--HELP -H" loses 7 characters, then the remaining 2 rather than 3.
            names.remove_prefix(std::min(blank + 1, names.size()));
        }
    }
    return nullptr;
}

// How --help shows a word's names: options in lower case, joined by commas.
std::string shownNames(std::string_view names) {
    std::string shown;
    for (const char c : names) {
        if (c == ' ') {
            shown += ", ";
        } else {
            // The first character decides for the whole entry: "--HELP -H" becomes "--help, -h",
            // while THREADS stays in upper case.
            shown += names.front() == '-' && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return shown;
}

// THREADS and MULTIPV: a count that reads as 0 (also an unreadable one) is 1.
int readCount(const std::string& word) {
    // Clamping first makes the value fit the cast to int; only 0 is replaced below, so a negative
    // count is returned unchanged.
    const std::int64_t value = std::clamp<std::int64_t>(readDecimal(word).value_or(0), std::numeric_limits<int>::min(),
                                                        std::numeric_limits<int>::max());
    return value == 0 ? 1 : static_cast<int>(value);
}

}  // namespace

CommandLineOptions parseCommandLine(const std::vector<std::string>& words) {
    CommandLineOptions options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        upperCaseAscii(word);
        const Word* known = findWord(word);
        if (!known) {
            options.error = "unknown word \"" + words[i] + "\"";
            break;
        }
        // A value counts as missing only at the end of the line: in "THREADS BENCH" the second
        // word is consumed as the count and starts no benchmark.
        if (!known->value.empty() && i + 1 == words.size()) {
            options.error = words[i] + " needs a value (" + std::string(known->value) + ")";
            break;
        }
        const std::string_view name = known->names.substr(0, known->names.find(' '));
        if (name == "BENCH") {
            options.bench = true;
        } else if (name == "PONDERING") {
            options.pondering = true;
        } else if (name == "THREADS") {
            // Advancing i keeps the loop from looking the value up as a word; the check above
            // ensures there is one.
            options.threads = readCount(words[++i]);
        } else if (name == "MULTIPV") {
            options.multiPV = readCount(words[++i]);
        } else if (name == "DATABASE") {
            options.databasePath = words[++i];
        } else if (name == "NETWORK") {
            options.network = true;
        } else if (name == "POLICY") {
            options.policy = true;
        } else if (name == "NOPOLICY") {
            options.noPolicy = true;
        } else if (name == "WEIGHTS") {
            options.weightsPath = words[++i];
        } else if (name == "--HELP") {
            options.help = true;
        } else if (name == "--VERSION") {
            options.version = true;
        }
    }
    // An error from the walk takes precedence. NETWORK together with NOPOLICY passes: value
    // without policy.
    if (options.error.empty() && options.policy && (options.network || options.noPolicy))
        options.error = options.network ? "POLICY and NETWORK choose different evaluations"
                                        : "POLICY and NOPOLICY contradict each other";
    return options;
}

std::string commandLineHelp() {
    std::string text =
        "usage: pbrain-morrow [words...]\n"
        "A Gomoku engine: a board manager starts it, usually with no words, and talks to it over\n"
        "standard input and output in the Gomocup manager protocol. The words, in any case:\n";
    for (const Word& w : kWords) {
        std::string left = shownNames(w.names);
        if (!w.value.empty()) left.append(" ").append(w.value);
        // Pads to 16 characters but leaves at least two blanks: "THREADS n" grows from 9 to 16,
        // the 31 characters of the log levels to 33.
        left.resize(std::max<std::size_t>(left.size() + 2, 16), ' ');
        text.append("  ").append(left).append(w.meaning).append("\n");
    }
    return text;
}

}  // namespace morrow
