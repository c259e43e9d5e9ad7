// Random openings as the opening maker and self-play draw them, and what
// they ask of one: whether it already holds a threat, and a key that tells
// its shape apart from the others'.
#pragma once

#include <cstdlib>
#include <random>
#include <string>

#include "harness/openings.h"

namespace morrow::match {

using harness::Opening;
using harness::Point;

// A random opening of fewest to most stones of both colours in turn, each
// at most radius squares from the centre of a size x size board in x and in
// y and, after the first, within two squares of a stone already placed, so
// that the stones form a group as real openings do.
template <typename Random>
Opening randomOpening(Random& random, int size, int fewestStones, int mostStones, int radius) {
    auto draw = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int centre = size / 2;
    const int stones = draw(fewestStones, mostStones);
    Opening opening;
    while (static_cast<int>(opening.size()) < stones) {
        const Point p{centre + draw(-radius, radius), centre + draw(-radius, radius)};
        bool taken = false;
        bool near = opening.empty();
        for (const Point& q : opening) {
            taken = taken || q == p;
            near = near || (std::abs(q.x - p.x) <= 2 && std::abs(q.y - p.y) <= 2);
        }
        if (!taken && near) opening.push_back(p);
    }
    return opening;
}

// Some player has three or more stones within five squares of one line with
// none of the other's stones among them: a threat that decides the opening
// rather than a quiet start.
bool hasThreat(const Opening& opening);

// The same key for two openings whose stones form the same shape: the same
// black and white stones up to a rotation, a reflection and a shift. The
// order of play does not count.
std::string shapeKey(const Opening& opening);

}  // namespace morrow::match
