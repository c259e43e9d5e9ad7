// The position database's filter over root moves: mirror images count once.
#include "database/root_move_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "database/database_record.h"
#include "search/root_moves.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

// Around one stone in the centre every move has mirror images: the filter
// keeps one move per position up to symmetry, the first in list order.
TEST(RootMoveFilter, MirrorImagesOfAnUndecidedPositionAreDropped) {
    const auto board = test::positionWith(15, 15, Color::X, {}, {{7, 7}}, Color::X);
    Position& pos = *board;
    const std::vector<Move> candidates = rootCandidates(pos);
    const std::vector<RootMove> kept = buildRootMoves(pos, SearchLimits{}, rootMoveFilter(nullptr));
    ASSERT_LT(kept.size(), candidates.size());
    auto keyAfter = [&pos](Move m) {
        makeMove(pos, m);
        DatabaseRecord key = buildKey(std::span<const Move>(pos.moveHistory, pos.stoneCount), 15, 15);
        undoMove(pos, moveSquare(m));
        return key;
    };
    std::vector<DatabaseRecord> keptKeys;
    auto isKeptKey = [&keptKeys](const DatabaseRecord& key) {
        return std::ranges::any_of(keptKeys, [&key](const DatabaseRecord& k) { return sameKey(k, key); });
    };
    for (const RootMove& m : kept) {
        EXPECT_FALSE(m.duplicate);
        const DatabaseRecord key = keyAfter(m.pv.front());
        EXPECT_FALSE(isKeptKey(key)) << "two kept moves reach one position";
        keptKeys.push_back(key);
    }
    // Every candidate is represented, by itself or by an earlier mirror image.
    std::size_t next = 0;
    for (Move m : candidates) {
        const bool isKept = next < kept.size() && sameMove(kept[next].pv.front(), m);
        if (isKept) ++next;
        EXPECT_TRUE(isKept || isKeptKey(keyAfter(m))) << "lost " << moveSquare(m);
    }
    EXPECT_EQ(next, kept.size()) << "kept moves keep the list order";
}

}  // namespace
}  // namespace morrow
