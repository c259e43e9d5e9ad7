/*
 * Replays a finished game from its opening and writes a row for each move, taken before that move
 * is added to the stones.
 */
#include "match/training_data.h"

namespace morrow::match {

const char* const kTrainingDataHeader = "# size\trule\tstones\tmove\tscore\tresult (for the mover)\n";

void writeTrainingPositions(std::ostream& out, const GameSettings& settings, const Opening& opening,
                            const GameResult& result) {
    if (result.end != GameEnd::Five && result.end != GameEnd::FullBoard) return;
    std::vector<Point> stones = opening;
    for (std::size_t i = 0; i < result.moves.size(); ++i) {
        // The opening counts towards the parity: after three opening stones the first mover is
        // White.
        const int mover = stones.size() % 2 == 0 ? Black : White;
        const char* outcome = result.winner < 0 ? "0.5" : result.winner == mover ? "1" : "0";
        // The score list may be shorter than the move list; a missing score is printed as "?".
        const std::string& score = i < result.scores.size() ? result.scores[i] : std::string();
        out << settings.size << '\t' << settings.rule << '\t' << formatStones(stones) << '\t'
            << formatStones({result.moves[i]}) << '\t' << (score.empty() ? "?" : score) << '\t' << outcome << '\n';
        stones.push_back(result.moves[i]);
    }
}

}  // namespace morrow::match
