// Random games steered towards threats: at every position the generators
// emit only legal moves for the side to move, and neither they nor the quick
// win test leave any trace on the position.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "board/cell_class.h"
#include "board/evaluation.h"
#include "board/threat_generators.h"
#include "support/stone_lists.h"

namespace morrow {
namespace {

using namespace test;

template <typename T>
void append(std::vector<unsigned char>& bytes, const T* data, std::size_t count) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + count * sizeof(T));
}

// Everything of the position that a make / undo pair must restore.
std::vector<unsigned char> snapshot(const Position& pos) {
    std::vector<unsigned char> bytes;
    const PlyState& state = currentState(pos);
    append(bytes, &pos.current, 1);
    append(bytes, &pos.stoneCount, 1);
    append(bytes, &pos.xToMove, 1);
    append(bytes, pos.moveHistory, pos.stoneCount);
    append(bytes, pos.boardCells, kSquareTableSize);
    append(bytes, pos.emptyRows, 32);
    append(bytes, pos.cellClass, kBoardTableSize);
    // Slot codes, and the info of every slot that holds a shape. A make / undo
    // pair may refresh a slot that was left as it was: a positional weight
    // outside the update masks (only read from a slot just refreshed), or the
    // info of an empty cell on a diagonal too short for any pattern.
    for (const auto& slots : pos.patternSlots)
        for (const PatternEntry& slot : slots)
            for (const int side : {0, 1}) {
                append(bytes, &slot.code[side], 1);
                if (slot.code[side] > Nothing) append(bytes, &slot.info[side], 1);
            }
    for (const LineRecord& line : pos.lines) append(bytes, &line.code, 1);
    append(bytes, reinterpret_cast<const unsigned char*>(&state), offsetof(PlyState, key));
    append(bytes, &state.key, 1);
    for (const ThreatList& list : state.threats) {
        append(bytes, &list.count, 1);
        append(bytes, list.entries, list.count);
    }
    return bytes;
}

bool hasFive(const Position& pos) {
    const PlyState& state = currentState(pos);
    return state.classCount[0][ClassHasFive] > 0 || state.classCount[1][ClassHasFive] > 0;
}

TEST(RandomGames, GeneratorsEmitLegalMovesAndNothingChangesThePosition) {
    std::mt19937 rng(20240601);
    std::vector<ScoredMove> forcing(kMaxForcingMoves), attacks(kMaxAttackMoves), quiet(kMaxQuietMoves);
    int positions = 0, forcedPositions = 0, searchedPositions = 0;
    for (int game = 0; game < 80; ++game) {
        const int width = game % 3 == 0 ? 20 : game % 3 == 1 ? 15 : 9;
        const int height = game % 4 == 0 ? 12 : width;
        auto pos = positionWith(width, height, Color::X, {}, {}, Color::X);
        while (!hasFive(*pos) && pos->stoneCount < static_cast<std::uint64_t>(width * height)) {
            const Move mover = makeMoveWord(0, sideToMove(*pos));
            const std::vector<unsigned char> before = snapshot(*pos);
            const std::vector<Move> lists[] = {
                movesOf(forcing.data(), genForcing(*pos, forcing.data())),
                movesOf(attacks.data(), genAttacks(*pos, attacks.data())),
                movesOf(quiet.data(), genQuiet(*pos, quiet.data())),
            };
            for (const auto& list : lists)
                for (Move m : list) {
                    ASSERT_TRUE(isOnBoard(*pos, moveSquare(m)) && cellAt(*pos, moveSquare(m)) == 0 && moveColorBits(m) == mover)
                        << std::hex << m << " after " << std::dec << pos->stoneCount << " stones";
                }
            const std::uint64_t nodes = pos->nodeCount;
            quickResult(*pos);
            evaluateWithQuickTest(*pos);
            mustDefend(*pos);
            ASSERT_TRUE(snapshot(*pos) == before) << "position changed after " << pos->stoneCount << " stones";
            ++positions;
            forcedPositions += !lists[0].empty();
            searchedPositions += pos->nodeCount != nodes;

            // Mostly forced moves and threats, so that fours and fives come up.
            const int roll = static_cast<int>(rng() % 10);
            const std::vector<Move>& pick = !lists[0].empty() && roll < 7 ? lists[0]
                                            : !lists[1].empty() && roll < 9 ? lists[1]
                                                                           : lists[2];
            Move move = pick.empty() ? 0 : pick[rng() % pick.size()];
            if (pick.empty()) {
                for (Square sq = 0; move == 0; ++sq)
                    if (isOnBoard(*pos, sq) && cellAt(*pos, sq) == 0) move = static_cast<Move>(sq);
            }
            makeMove(*pos, moveSquare(move) | mover);
        }
    }
    EXPECT_GT(positions, 1000);
    EXPECT_GT(forcedPositions, positions / 10);
    EXPECT_GT(searchedPositions, 50);  // the quick test made and took back moves
}

}  // namespace
}  // namespace morrow
