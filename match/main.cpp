// morrow-match: plays a match between two engine programs as a tournament
// manager would and reports the score, the Elo difference and, when asked,
// an SPRT; or makes a file of balanced openings with an engine. Run it
// with --help for the options.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "harness/interrupt.h"
#include "match/match_options.h"

namespace {

using namespace morrow::match;

// The command line as it could be typed again: words with blanks quoted.
std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const std::string word = argv[i];
        if (i > 0) line += ' ';
        line += word.find_first_of(" \t") == std::string::npos ? word : '"' + word + '"';
    }
    return line;
}

int playMatch(MatchRequest& request) {
    std::ifstream file(request.openingsPath);
    if (!file) {
        std::printf("match: cannot read %s\n", request.openingsPath.c_str());
        return 2;
    }
    MatchSettings& settings = request.settings;
    OpeningsRead read = readOpenings(file, settings.game.size);
    if (!read.error.empty() || read.openings.empty()) {
        std::printf("match: %s: %s\n", request.openingsPath.c_str(),
                    read.error.empty() ? "no openings" : read.error.c_str());
        return 2;
    }
    settings.openings = std::move(read.openings);
    // Ctrl-C ends the games being played and prints the summary of those finished.
    morrow::harness::catchInterrupt();
    if (settings.games == 0) settings.games = 2 * static_cast<int>(settings.openings.size());
    if (settings.games > 2 * static_cast<int>(settings.openings.size()))
        std::printf("match: %d games from %zu openings: openings repeat\n", settings.games, settings.openings.size());
    return runMatch(settings);
}

}  // namespace

int main(int argc, char** argv) {
    ToolRequest request = parseToolOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (std::holds_alternative<HelpRequest>(request)) {
        std::printf("%s", kUsage);
        return 0;
    }
    if (const std::string* error = std::get_if<std::string>(&request)) {
        std::fprintf(stderr, "morrow-match: %s\n%s", error->c_str(), kUsage);
        return 2;
    }
    if (MatchRequest* match = std::get_if<MatchRequest>(&request)) return playMatch(*match);
    OpeningMakerSettings& maker = std::get<OpeningMakerSettings>(request);
    maker.commandLine = commandLineOf(argc, argv);
    return makeOpenings(maker);
}
