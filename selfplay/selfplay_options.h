// The self-play tool's command line: a run of self-play games into a games
// file, or the export of the hand-written evaluation of their positions or
// of the move picker's order at their roots.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "selfplay/eval_export.h"
#include "selfplay/order_export.h"
#include "selfplay/self_play.h"

namespace morrow::selfplay {

struct PlayRequest {
    RunSettings run;           // everything but the balanced openings, which are read from the file
    std::string openingsPath;  // empty: random openings only
    std::string weightsPath;   // the network both sides evaluate with; empty: the hand-written evaluation
};

struct HelpRequest {};

// What the words ask for, or the reason they cannot be followed.
using SelfPlayRequest = std::variant<PlayRequest, EvalExportSettings, OrderExportSettings, HelpRequest, std::string>;
SelfPlayRequest parseSelfPlayOptions(const std::vector<std::string>& words);

extern const char* const kSelfPlayUsage;

}  // namespace morrow::selfplay
