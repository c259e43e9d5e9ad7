// morrow-selfplay: plays the engine against itself in-process and appends
// the games to a games file, or exports the hand-written evaluation of the
// games' positions or the move picker's order at their roots. Run it with
// --help for the options.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "selfplay/selfplay_options.h"

namespace {

using namespace morrow::selfplay;

int play(PlayRequest& request) {
    GameSettings& game = request.run.game;
    if (!request.openingsPath.empty()) {
        std::ifstream file(request.openingsPath);
        morrow::harness::OpeningsRead read = morrow::harness::readOpenings(file, game.size);
        if (!file.is_open() || !read.error.empty() || read.openings.empty()) {
            std::cerr << "selfplay: " << request.openingsPath << ": "
                      << (!file.is_open() ? "cannot read" : read.error.empty() ? "no openings" : read.error) << "\n";
            return 2;
        }
        game.openings = std::move(read.openings);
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
    return exportEvaluations(std::get<EvalExportSettings>(request), std::cerr);
}
