// morrow-selfplay: plays the engine against itself in-process and appends
// the games to a games file, or exports the hand-written evaluation of the
// games' positions or the move picker's order at their roots. Run it with
// --help for the options.
#include <cstddef>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/network.h"

#include "selfplay/selfplay_options.h"

namespace {

using namespace morrow::selfplay;

// Loads what the request's paths name, openings first and then weights, before the run starts. A
// load that fails returns 2 as the exit code; otherwise the run's own result is returned.
int play(PlayRequest& request) {
    GameSettings& game = request.run.game;
    if (!request.openingsPath.empty()) {
        std::ifstream file(request.openingsPath);
        morrow::harness::OpeningsRead read = morrow::harness::readOpenings(file, game.size);
        // Three failures share this exit, and the message names the first that holds: the file did
        // not open, the reader found an error, or the file was read but held no openings.
        if (!file.is_open() || !read.error.empty() || read.openings.empty()) {
            std::cerr << "selfplay: " << request.openingsPath << ": "
                      << (!file.is_open() ? "cannot read" : read.error.empty() ? "no openings" : read.error) << "\n";
            return 2;
        }
        game.openings = std::move(read.openings);
    }
    // Declared outside the block because request.run.network is only a raw pointer to it: the
    // weights must live until runSelfPlay returns.
    std::unique_ptr<morrow::NetworkWeights> weights;
    if (!request.weightsPath.empty()) {
        std::ifstream file(request.weightsPath, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        weights = std::make_unique<morrow::NetworkWeights>();
        // An empty string means no failure so far. The parser runs only if the file opened and
        // reports through the same string, so the one test below covers both cases.
        std::string error = file.is_open() ? "" : "cannot be read";
        if (error.empty())
            morrow::readNetworkWeights({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}, *weights,
                                       error);
        if (!error.empty()) {
            std::cerr << "selfplay: --weights " << request.weightsPath << ": " << error << "\n";
            return 2;
        }
        request.run.network = weights.get();
    }
    return runSelfPlay(request.run, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    SelfPlayRequest request = parseSelfPlayOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (std::holds_alternative<HelpRequest>(request)) {
        std::cout << kSelfPlayUsage;
        return 0;
    }
    if (const std::string* error = std::get_if<std::string>(&request)) {
        std::cerr << "morrow-selfplay: " << *error << "\n" << kSelfPlayUsage;
        return 2;
    }
    if (PlayRequest* playing = std::get_if<PlayRequest>(&request)) return play(*playing);
    if (const OrderExportSettings* orders = std::get_if<OrderExportSettings>(&request))
        return exportMoveOrders(*orders, std::cerr);
    // What the tests above did not take must be the evaluation export. std::get throws on any
    // other alternative, so a new command needs its own branch before this line.
    return exportEvaluations(std::get<EvalExportSettings>(request), std::cerr);
}
