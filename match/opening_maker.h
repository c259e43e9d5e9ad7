// Makes balanced openings with an engine: random few-stone openings near
// the centre of the board, free of threats and unlike each other in shape,
// are each searched to a fixed depth, and those whose score, seen from
// black, lies in a window are kept. POSIX.
#pragma once

#include <cstdint>
#include <string>

namespace morrow::match {

struct OpeningMakerSettings {
    std::string engine;      // the judging engine's command line
    std::string outputPath;  // the openings file written
    int size = 15;
    int rule = 1;
    int count = 300;      // openings to keep
    int depth = 14;       // search depth of the judgement (INFO MAX_DEPTH)
    // The scores kept, from black's side, in the engine's printed units. The
    // score of the side to move carries a bonus for having the move: in the
    // engine's games against itself (15 x 15, 1 s a move) from openings
    // scored within 20 of 0, with white to move, black won 34 games and
    // white 2; from openings where white is scored 40 to 120 ahead, black
    // won 20 and white 14.
    int lowestBlackScore = -120;
    int highestBlackScore = -40;
    int fewestStones = 2;
    int mostStones = 5;
    int radius = 3;       // stones lie at most this far from the centre in x and in y
    std::uint32_t seed = 1;
    int concurrency = 1;  // engines judging at once
    int silenceMs = 60000;  // an engine quiet this long over one judgement has fallen silent
};

// Writes the openings file and prints progress and a summary. Returns 0, or
// 2 when the engine cannot be started or the file cannot be written.
int makeOpenings(const OpeningMakerSettings& settings);

}  // namespace morrow::match
