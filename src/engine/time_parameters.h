// The tuned constants of time use in one place: how a move's share of the
// clock is budgeted and when a finished iteration stops the search. A change
// here changes when the engine stops thinking, not what it finds at a given
// depth: the BENCH node count stays, and games at the match clock decide
// whether it is kept (STRENGTH.md keeps the record).
#pragma once

#include <cstdint>

namespace morrow {

// --- The budget of one move (TimeManager::initTime) ---

// A move's importance, 1 + e^((ply - centre) / width) to the power exponent:
// flat through the opening and middle game, falling off after about 65 stones.
inline constexpr double kImportanceCentrePly = 64.5;
inline constexpr double kImportanceWidthPlies = 6.85;
inline constexpr double kImportanceExponent = -0.171;

// The first kSetupBoostPlies stones after a board set-up lack the history
// that usually precedes them: up to (kSetupBoostPlies / kSetupBoostDivisor)
// more weight, falling by 1 / kSetupBoostDivisor a stone.
inline constexpr int kSetupBoostPlies = 4;
inline constexpr double kSetupBoostDivisor = 7.0;

// The maximum time of a move stretches its share of the remaining time:
// the smaller of (this + kMaximumLaterShare x later) / (this + later) and
// kMaximumOwnWeight x this / (kMaximumOwnWeight x this + later).
inline constexpr double kMaximumLaterShare = 0.34;
inline constexpr double kMaximumOwnWeight = 7.3;

// A ponder search may count on the opponent's thinking time as well: its
// optimum time grows by this ratio (within the maximum).
inline constexpr std::int64_t kPonderOptimumNumerator = 13;
inline constexpr std::int64_t kPonderOptimumDenominator = 10;

// Later moves each keep a reserve back for the overhead of a move, but no
// more than this many of them: a reserve for every move the board still
// holds took a second or more of a short game's clock, and with less than
// that left the engine played in a millisecond.
inline constexpr std::int64_t kReservedMoves = 10;
// The smallest reserve a later move keeps back, in ms.
inline constexpr std::int32_t kMinimumMoveReserveMs = 10;
// Every later move beyond those costs its fixed overhead too, however
// little it thinks (the command read, the threads woken and stopped, the
// move printed: about a millisecond, more on a busy machine), less what the
// increment gives back: the clock keeps this much for each of them, so that
// a game that runs to a full board never runs the clock down below what
// its last moves cost.
inline constexpr std::int64_t kLaterMoveOverheadMs = 2;

// A move whose maximum time is this or less is a quick move: the main
// search thread makes it alone (waking the others and stopping them again
// would cost more than they add) and no ponder search follows it, since
// pondering then gains nothing and its stop costs the next move its time.
inline constexpr std::int32_t kQuickMoveMaxMs = 25;

// --- The check after each finished iteration (iterationTimeCheck) ---

// Progress factor: base, plus kFailLowBonus after a fail low, less
// kScoreRisePenalty per unit the score rose since the last move, within
// [kProgressMin, kProgressMax]; the iteration limit is the optimum time x
// (1 + best-move shifts) x factor / kProgressScale.
inline constexpr int kProgressBase = 357;
inline constexpr int kProgressFailLowBonus = 119;
inline constexpr int kProgressScoreRisePenalty = 6;
inline constexpr int kProgressMin = 229;
inline constexpr int kProgressMax = 715;
inline constexpr double kProgressScale = 608.0;

// A best move that has held for many iterations needs less confirming: the
// limit shrinks by kStableShrink for each k from kStableFirstMultiple to
// kStableLastMultiple with finished depth > k x the depth it became best at.
inline constexpr double kStableShrink = 1.3;
inline constexpr int kStableFirstMultiple = 3;
inline constexpr int kStableLastMultiple = 5;

// At the start of each iteration the best-move shifts seen so far fade by
// this factor, so that recent changes of mind weigh most.
inline constexpr double kBestMoveShiftDecay = 0.505;

}  // namespace morrow
