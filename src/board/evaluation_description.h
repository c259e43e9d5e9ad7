// Which evaluation plays, in words for the people who run the engine
// (--version, ABOUT, YXSHOWINFO).
#pragma once

#include <string>

#include "board/network.h"
#include "board/types.h"

namespace morrow {

// The evaluation of each rule when the searches are given the chosen network
// (null: the hand-written evaluation): "hand-written", or the network for
// the rules its weights serve and the hand-written evaluation for the
// others: "the built-in network for exact5, hand-written for freestyle and
// renju", "the network of <file> for ...".
std::string describeEvaluation(const NetworkWeights* chosen);

// The evaluation that plays the rule, without the file's name: "the
// hand-written evaluation", "the built-in network" or "a network file".
std::string evaluationOfRule(const NetworkWeights* chosen, Rule rule);

}  // namespace morrow
