// The training data the match tool saves (morrow-match --data; the format is
// described in match/training_data.h), read into positions with their
// evaluation features, the game's result and the search's score.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "tuner/evaluation_features.h"

namespace morrow::tuner {

struct TrainingPosition {
    Features features;
    double result = 0.5;          // for the side to move: 1 won, 0 lost, 0.5 drawn
    std::optional<double> score;  // the search's score in the engine's values; none for a proven result
    int game = 0;                 // positions of one game share the number
};

struct TrainingSet {
    std::vector<TrainingPosition> positions;
    int lines = 0;     // position lines read
    int decided = 0;   // left out: a side has a five, a four or a win the counters prove (quickResult)
    int defending = 0; // left out: the side to move must answer a threat (mustDefend)
    int games = 0;
    std::string error;  // the first bad line ("line 12: ..."); reading stops there
};

// Adds the positions of the data to the set. Only quiet positions are kept:
// the evaluation is what the search uses where no threat is pending.
void readTrainingSet(std::istream& in, TrainingSet& set);

}  // namespace morrow::tuner
