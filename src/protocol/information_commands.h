// The answers of the commands that report on the engine: YXSHOWFORBID and
// YXSHOWINFO.
#pragma once

#include <string>

#include "board/network.h"
#include "board/position.h"

namespace morrow {

// YXSHOWFORBID's line: "FORBID " and the forbidden points of the player who
// has black (two digits per coordinate, each square once in ascending
// order), then "."; under any rule but renju there are none.
std::string forbiddenPointsLine(const Position& game);

// YXSHOWINFO: the largest thread count and the log2 of the largest hash
// size in KiB the engine takes, then the evaluation of each rule (from what
// the searches do with a network, none for the hand-written evaluation):
// "MESSAGE INFO EVALUATION hand-written".
void sendEngineInfo(const NetworkUse& evaluation);

}  // namespace morrow
