// Positional weights of a line window: how much a stone of one colour at the
// centre is worth for that colour's own lines and for blocking the other
// colour's. Stored in the pattern table; read by the incremental evaluation.
#pragma once

#include <cstdint>

#include "board/pattern_table.h"
#include "board/types.h"

namespace morrow {

// The five-cell segments through the centre start at window cells 1..5.
inline constexpr int kFirstWeightSegment = 1;
inline constexpr int kLastWeightSegment = 5;

// Value of the segment starting at window cell k for colour p, given the
// seven cells k-1..k+5 (bits 2j..2j+1 = cell k-1+j). The caller has already
// cleared a stone of colour p at the centre.
int segmentWeight(std::uint32_t span, Color p);

// Adjustment for a line in which colour p has no stone apart from the centre
// and the five cells after the centre are empty; depends on cell 4 only
// beyond that. Zero for every other window.
int openSideAdjustment(Window w, Color p);

// The stored byte of a weight sum. Only windows with a wall at the centre,
// which never occur on a board, can sum below zero.
constexpr int weightByte(int sum) { return sum < 0 ? 0 : sum > 255 ? 255 : sum; }

// Weight of colour p in window w (0..255): the segment values plus the
// adjustment, read with a stone of colour p at the centre removed.
int positionalWeight(Window w, Color p);

}  // namespace morrow
