// What the opening maker asks of a random opening: whether it already holds
// a threat, and a key that tells its shape apart from the others'.
#pragma once

#include <string>

#include "harness/openings.h"

namespace morrow::match {

using harness::Opening;
using harness::Point;

// Some player has three or more stones within five squares of one line with
// none of the other's stones among them: a threat that decides the opening
// rather than a quiet start.
bool hasThreat(const Opening& opening);

// The same key for two openings whose stones form the same shape: the same
// black and white stones up to a rotation, a reflection and a shift. The
// order of play does not count.
std::string shapeKey(const Opening& opening);

}  // namespace morrow::match
