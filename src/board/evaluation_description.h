// Which evaluation plays, in words for the people who run the engine
// (--version, ABOUT, YXSHOWINFO).
#pragma once

#include <string>

#include "board/network.h"
#include "board/types.h"

namespace morrow {

// The evaluation of each rule when the searches are given the chosen use of
// a network (none: the hand-written evaluation): "hand-written", or the
// network for the rules its weights serve and the hand-written evaluation
// for the others: "the built-in network for exact5, hand-written for
// freestyle and renju", "the network of <file> and its policy for ...",
// "hand-written with the policy of <network> for ...".
std::string describeEvaluation(const NetworkUse& use);

// The evaluation that plays the rule, without the file's name: "the
// hand-written evaluation", "the built-in network" or "a network file",
// followed by " and its policy" when its policy orders the moves, or "the
// hand-written evaluation with the policy of" one of them.
std::string evaluationOfRule(const NetworkUse& use, Rule rule);

}  // namespace morrow
