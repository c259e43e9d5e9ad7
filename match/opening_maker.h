// Makes balanced openings with an engine: random few-stone openings near
// the centre of the board, free of threats and unlike each other in shape
// (or the openings of a file), are each screened by a search to a fixed
// depth and, when asked, confirmed by a long timed search; those whose
// scores, seen from black, lie in the windows are kept. POSIX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morrow::match {

// Scores seen from black, lowest to highest, in the engine's printed units.
struct BlackScoreWindow {
    int lowest = 0;
    int highest = 0;
    bool holds(int blackScore) const { return blackScore >= lowest && blackScore <= highest; }
};

struct OpeningMakerSettings {
    std::string engine;          // the judging engine's command line
    std::string outputPath;      // the openings file written
    std::string candidatesPath;  // when set, the openings of this file are judged instead of random ones
    std::string commandLine;     // the tool's command line, written into the file's header
    int size = 15;
    int rule = 1;
    int count = 300;      // openings to keep
    int depth = 14;       // depth of the screening search (INFO MAX_DEPTH); 0 for no screen
    // The screen's scores kept. The score of the side to move carries a
    // bonus for having the move: in the engine's games against itself
    // (15 x 15, 1 s a move) from openings scored within 20 of 0, with white
    // to move, black won 34 games and white 2; from openings where white is
    // scored 40 to 120 ahead, black won 20 and white 14.
    BlackScoreWindow screenWindow{-120, -40};
    // The confirming search: this many milliseconds of one thread on a
    // cleared hash table, as a turn limit with no match clock; 0 for none.
    // An opening is kept when it proves no result and its score lies in the
    // confirmation window.
    int confirmMs = 0;
    BlackScoreWindow confirmWindow{-120, -40};
    int fewestStones = 2;
    int mostStones = 5;
    int radius = 3;       // stones lie at most this far from the centre in x and in y
    std::uint32_t seed = 1;
    int concurrency = 1;  // engines judging at once
    int silenceMs = 60000;  // an engine quiet this long past a judgement's time has fallen silent
};

// What the score of one judging search says of an opening.
enum class ScoreVerdict {
    NoScore,        // no search line, or a score word that is not a number
    ProvenForBlack,  // a proven win for black ("+M7" with black to move, "-M7" with white)
    ProvenForWhite,
    BelowWindow,    // a plain score, seen from black, below the window
    AboveWindow,
    InWindow,
};

// The verdict on the score word of a search line (scoreWordOf: "35", "-M9")
// given by the side to move after an opening of the given number of stones
// (black moves after an even number).
ScoreVerdict judgeScore(std::string_view scoreWord, std::size_t stones, const BlackScoreWindow& window);

// Writes the openings file and prints progress and a summary. Returns 0, or
// 2 when the engine cannot be started or a file cannot be read or written,
// 1 when fewer openings than asked for were kept.
int makeOpenings(const OpeningMakerSettings& settings);

}  // namespace morrow::match
