// The tuned constants of the searches in one place: the margins, depths and
// move counts that decide what alpha-beta prunes, reduces and extends, the
// threat search's pass value and the aspiration windows of the iterative
// deepening. Values are in evaluation units (evaluate()) and plies. A change
// here changes the search: it alters the BENCH node count and is kept only
// when games show it plays at least as well (STRENGTH.md keeps the record).
#pragma once

#include "board/types.h"

namespace morrow {

// --- Static evaluation, before any move is searched ---

// Static cut-off: at depth up to kStaticCutoffMaxDepth a node whose value is
// at least (margin - improving cut) x depth above beta returns that value.
inline constexpr int kStaticCutoffMaxDepth = 6;
inline constexpr Value kStaticCutoffMargin = 220;
inline constexpr Value kStaticCutoffImprovingCut = 40;
// Static-value cut-offs only happen below this size.
inline constexpr Value kStaticCutoffLimit = 10000;

// Pass (a free move for the opponent): tried when the static evaluation is
// at least beta - perDepth x depth + base - improving cut.
inline constexpr Value kPassMarginBase = 299;
inline constexpr Value kPassMarginPerDepth = 33;
inline constexpr Value kPassImprovingCut = 55;
// The pass search is reduced by (perDepth x depth + base) / 256 plies, plus
// one ply for every evalDivisor the value lies above beta (at most evalMax).
inline constexpr int kPassReductionPerDepth = 67;
inline constexpr int kPassReductionBase = 823;
inline constexpr Value kPassReductionEvalDivisor = 188;
inline constexpr int kPassReductionEvalMax = 3;
// Up to this depth a pass that holds beta is believed without a check.
inline constexpr int kPassUncheckedMaxDepth = 11;
// A static evaluation after a pass: the evaluation before it, seen from the
// other side, less this tempo the pass gave away.
inline constexpr Value kPassEvalBase = 352;

// Internal deepening: a PV node without a table move at this depth or more
// first searches itself at internalDeepeningDepth(depth).
inline constexpr int kInternalDeepeningMinDepth = 6;
constexpr int internalDeepeningDepth(int depth) { return 3 * depth / 4 - 2; }

// --- The move loop ---

// Singular extension of the table move: above this depth, when the table
// holds a lower bound at most kSingularTableDepthMargin plies shallower, the
// other moves are searched at singularDepth(depth) against the table value
// less perDepth x depth.
inline constexpr int kSingularMinDepth = 7;
inline constexpr int kSingularTableDepthMargin = 3;
inline constexpr Value kSingularMarginPerDepth = 2;
constexpr int singularDepth(int depth) { return depth / 2; }

// Futility: a quiet move whose reduced depth is at most kFutilityMaxDepth is
// skipped when the static evaluation + perDepth x reduced depth - offset
// does not reach alpha.
inline constexpr int kFutilityMaxDepth = 6;
inline constexpr Value kFutilityMarginPerDepth = 512;
inline constexpr Value kFutilityOffset = 16;

// Threat moves when not defending: skipped at depth up to
// kThreatPruningMaxDepth when the static evaluation + offset stays
// perDepthSquared x depth x depth below alpha.
inline constexpr int kThreatPruningMaxDepth = 6;
inline constexpr Value kThreatPruningPerDepthSquared = 212;
inline constexpr Value kThreatPruningOffset = 128;

// Late moves: from this depth and move number on, a move is first searched
// with a reduced null window. The reduction (search_tables) is one ply less
// when the parent tried more than kBusyParentMoveCount moves, and changes by
// the move's history score: one ply per kHistoryReductionDivisor of
// history + pair scores - kHistoryReductionOffset.
inline constexpr int kReducedSearchMinDepth = 3;
inline constexpr int kReducedSearchMinMoveCount = 2;
inline constexpr int kBusyParentMoveCount = 17;
inline constexpr int kHistoryReductionOffset = 4150;
inline constexpr int kHistoryReductionDivisor = 9950;

// A node where every move failed low rewards the move that led to it from
// this depth on.
inline constexpr int kFailLowRewardMinDepth = 4;

// Move-count pruning: from move kPruneMoveCounts[improving][depth] on, quiet
// moves are no longer searched (depth 15 stands for every deeper one).
inline constexpr int kPruneDepths = 16;
inline constexpr int kPruneMoveCounts[2][kPruneDepths] = {
    {0, 1, 2, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 15, 16, 18},
    {1, 1, 3, 4, 6, 9, 11, 14, 17, 20, 23, 27, 30, 34, 38, 42},
};

// Late-move reductions: round(log(moveCount) x log(depth) / divisor), where
// the divisor falls by kReductionCautionStep for each step of caution from
// kReductionDivisorBase; non-PV nodes that are not improving reduce
// one ply more, PV nodes kPvReductionCut plies less.
inline constexpr double kReductionDivisorBase = 3.973333333333333;
inline constexpr double kReductionCautionStep = 0.8266666666666667;
inline constexpr int kNotImprovingExtraReduction = 1;
inline constexpr int kPvReductionCut = 2;

// --- Move ordering ---

// A cut-off adds kOrderingBonusScale x bonus to a move's history (or pair
// history) entry, less a share of the entry that grows with the bonus, so
// that repeated bonuses settle near kOrderingBonusScale x the table's limit.
// Only bonuses below kHistoryLimit are taken (move_ordering.h).
inline constexpr int kOrderingBonusScale = 32;
inline constexpr int kHistoryLimit = 324;
inline constexpr int kPairHistoryLimit = 936;
static_assert(kOrderingBonusScale * kPairHistoryLimit < 32768 && kHistoryLimit <= kPairHistoryLimit,
              "entries settle within 16 bits");

// --- The network's policy, where the position has one ---

// Quiet moves are ordered by their history and pair scores plus this many
// per logit of their policy: a few logits weigh as much as the history
// scores' range (some 10^5), so that the policy orders the moves history
// knows little of and history keeps the say over moves it has seen fail or
// succeed. (262144, the policy leading, took a third fewer nodes to the
// same depth but played weaker.)
inline constexpr int kPolicyOrderingWeight = 32768;

// --- Iterative deepening ---

// Aspiration window: from kAspirationMinDepth on, the window is the previous
// score +- kAspirationDelta; after each failure the delta grows by
// delta / growthDivisor + growthStep.
inline constexpr int kAspirationMinDepth = 5;
inline constexpr Value kAspirationDelta = 12;
inline constexpr Value kAspirationGrowthDivisor = 4;
inline constexpr Value kAspirationGrowthStep = 5;

// The evaluation leans towards the previous iteration's score: the bias is
// base + scale x previous / (|previous| + halfScore).
inline constexpr std::int32_t kBaseEvaluationBias = 42;
inline constexpr std::int32_t kCentredBiasScale = 88;
inline constexpr std::int32_t kCentredBiasHalfScore = 200;

// --- Threads ---

// Each thread's vote for its first move weighs (its score above the lowest
// + 1)^2 x the depth it finished, plus this for taking part.
inline constexpr std::int64_t kThreadVoteBase = 200;

}  // namespace morrow
