// morrow-tune: fits the evaluation's weights (board/evaluation_weights.h) to
// the training data of self-play matches (morrow-match --data) and prints
// them as the header's lines. See the README's "Tuning the evaluation".
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "harness/number_text.h"
#include "tuner/evaluation_fit.h"
#include "tuner/training_set.h"

namespace {

using namespace morrow::tuner;
using morrow::harness::readNumber;

const char* const kUsage =
    "usage: morrow-tune --data FILE [--data FILE ...] [--lambda L] [--passes N]\n"
    "  --data FILE   training data saved by morrow-match --data (several may be given)\n"
    "  --lambda L    weight of the game's result in the target, 0 to 1 (default 1; the rest is\n"
    "                the search's score, turned into an expected result)\n"
    "  --passes N    most passes of the coordinate descent (default 200)\n"
    "  --min-positions N  a weight whose feature is non-zero in fewer training positions stays\n"
    "                as it is (default 500)\n";

// Returns the exit status, so that main can report a problem and leave in one statement.
int usage(const char* problem) {
    std::fprintf(stderr, "morrow-tune: %s\n%s", problem, kUsage);
    return 2;
}

}  // namespace

// Reads the options, gathers all files into one set, fits K, then the weights, and prints the
// comparison and the header lines. The exit status is 0 after a fit or --help, and 2 for bad
// options, unreadable data or a set with no quiet position.
int main(int argc, char** argv) {
    std::vector<std::string> dataPaths;
    FitSettings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help") {
            std::printf("%s", kUsage);
            return 0;
        }
        // Every option but --help takes a value, so this is tested before the name is looked at: a
        // lone unknown word at the end is told it needs a value, and is called unknown only when
        // another word follows.
        if (i + 1 == argc) return usage((word + " needs a value").c_str());
        const std::string value = argv[++i];
        if (word == "--data") {
            dataPaths.push_back(value);
        } else if (word == "--lambda") {
            const std::optional<double> lambda = readNumber<double>(value);
            // Written as a negated range so that a NaN, which fails both comparisons, is refused
            // too.
            if (!lambda || !(*lambda >= 0 && *lambda <= 1)) return usage("--lambda takes 0 to 1");
            settings.lambda = *lambda;
        } else if (word == "--min-positions") {
            const std::optional<int> count = readNumber<int>(value);
            // 0 is allowed: no count is below it, so no weight is held.
            if (!count || *count < 0) return usage("--min-positions takes a number from 0");
            settings.minPositions = *count;
        } else if (word == "--passes") {
            const std::optional<int> passes = readNumber<int>(value);
            if (!passes || *passes < 1) return usage("--passes takes a positive number");
            settings.maxPasses = *passes;
        } else {
            return usage(("unknown option " + word).c_str());
        }
    }
    if (dataPaths.empty()) return usage("no --data given");

    TrainingSet set;
    for (const std::string& path : dataPaths) {
        std::ifstream file(path);
        if (!file) return usage(("cannot read " + path).c_str());
        readTrainingSet(file, set);
        // Tested after each file, while path still names the one that holds the bad line.
        if (!set.error.empty()) {
            std::fprintf(stderr, "morrow-tune: %s: %s\n", path.c_str(), set.error.c_str());
            return 2;
        }
    }
    std::printf("%d positions from %d games: %zu quiet ones kept, %d decided and %d defending left out\n", set.lines,
                set.games, set.positions.size(), set.decided, set.defending);
    if (set.positions.empty()) return 2;

    const Weights before = weightsInForce();
    // K must be known before any error is measured, and it stays the same for the fit and for the
    // errors before and after, which makes them comparable.
    settings.k = fitScale(set.positions, before);
    // sigmoid(1) is about 0.73, reached where K x value is 1: a K of 0.004 would print a value of
    // 250.
    std::printf("K %.6g (a value of %.0f is a 73%% expected score)\n", settings.k, 1 / settings.k);
    const double trainBefore = meanError(set.positions, before, settings.k, settings.lambda, false);
    const double heldBefore = meanError(set.positions, before, settings.k, settings.lambda, true);
    std::printf("error before: training %.6f, held out %.6f\n", trainBefore, heldBefore);

    // before stays unchanged, as the table below prints it beside the fitted weights. The flush
    // shows each pass as it ends even when the output goes to a pipe or file.
    const Weights after = fitWeights(set.positions, before, settings, [](int pass, double error) {
        std::printf("pass %d: training error %.6f\n", pass, error);
        std::fflush(stdout);
    });
    std::printf("error after: training %.6f, held out %.6f\n",
                meanError(set.positions, after, settings.k, settings.lambda, false),
                meanError(set.positions, after, settings.k, settings.lambda, true));
    // Counted again for the table, to mark the weights whose feature was too rare to be fitted.
    const std::array<int, kWeightCount> counts = featureCounts(set.positions);
    for (int i = 0; i < kWeightCount; ++i)
        std::printf("%-22s %9.3f -> %9.3f  (in %d positions%s)\n", weightName(i).c_str(), before[i], after[i], counts[i],
                    counts[i] < settings.minPositions ? ", held" : "");
    std::printf("\n%s", weightsAsSource(after).c_str());
    return 0;
}
