/*
 * Turns words into options in one pass, left to right. A word that takes a value consumes the next
 * one, which is then not tried as an option, and a repeated value word overwrites the earlier
 * setting.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "protocol/parsing.h"

namespace morrow {

namespace {

// THREADS and MULTIPV: a count that reads as 0 (also an unreadable one) is 1.
int readCount(const std::string& word) {
    // Clamping before the narrowing cast stops a number beyond int from wrapping.
    const std::int64_t value = std::clamp<std::int64_t>(readDecimal(word).value_or(0), std::numeric_limits<int>::min(),
                                                        std::numeric_limits<int>::max());
    return value == 0 ? 1 : static_cast<int>(value);
}

}  // namespace

CommandLineOptions parseCommandLine(const std::vector<std::string>& words) {
    CommandLineOptions options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Only this copy is upper-cased; values are taken from words, so paths keep their case.
        std::string word = words[i];
        upperCaseAscii(word);
        // A value word standing last matches no branch and is ignored, which keeps words[++i] in
        // range.
        const bool hasNext = i + 1 < words.size();
        if (word == "BENCH") {
            options.bench = true;
        } else if (word == "PONDERING") {
            options.pondering = true;
        } else if (word == "THREADS" && hasNext) {
            options.threads = readCount(words[++i]);
        } else if (word == "MULTIPV" && hasNext) {
            options.multiPV = readCount(words[++i]);
        } else if (word == "DATABASE" && hasNext) {
            options.databasePath = words[++i];
        } else if (word == "NETWORK") {
            options.network = true;
        } else if (word == "WEIGHTS" && hasNext) {
            options.weightsPath = words[++i];
        }
    }
    return options;
}

}  // namespace morrow
