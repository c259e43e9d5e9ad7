// The ABOUT line: name, version, build, variant, author and country. All but
// the variant are fixed when the program is built; the variant names the
// rule in force and the evaluation that plays it.
#pragma once

#include <string>

#include "board/network.h"
#include "board/types.h"

namespace morrow {

// Version number, branch and eight hex digits of the source revision.
std::string engineVersion();

// The variant is the rule's word and its evaluation, "ExactFive with the
// hand-written evaluation", "Renju with the built-in network" or
// "Freestyle with a network file and its policy": six fields whatever the evaluation, and
// no comma or quote inside a value, for the managers that split the line.
std::string aboutLine(Rule rule, const NetworkUse& evaluation);

}  // namespace morrow
