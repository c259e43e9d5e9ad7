// The match tool's command line: a match between two engines, or the
// making of an openings file.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "match/match_runner.h"
#include "match/opening_maker.h"

namespace morrow::match {

struct MatchRequest {
    MatchSettings settings;    // everything but the openings, which are read from the file
    std::string openingsPath;
};

struct HelpRequest {};

// What the words ask for, or the reason they cannot be followed.
using ToolRequest = std::variant<MatchRequest, OpeningMakerSettings, HelpRequest, std::string>;
ToolRequest parseToolOptions(const std::vector<std::string>& words);

extern const char* const kUsage;

}  // namespace morrow::match
