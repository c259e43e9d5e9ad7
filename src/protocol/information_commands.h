// The answers of the commands that report on the engine: YXSHOWFORBID and
// YXSHOWINFO.
#pragma once

#include <string>

#include "board/position.h"

namespace morrow {

// YXSHOWFORBID's line: "FORBID " and the forbidden points of the player who
// has black (two digits per coordinate, each square once in ascending
// order), then "."; under any rule but renju there are none.
std::string forbiddenPointsLine(const Position& game);

// YXSHOWINFO: the largest thread count and the log2 of the largest hash
// size in KiB the engine takes.
void sendEngineInfo();

}  // namespace morrow
