// The records a finished search leaves in the database.
#include <gtest/gtest.h>

#include <utility>

#include <vector>

#include "database/search_records.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

using test::moveO;
using test::moveX;

TEST(SearchedPositionResult, StoresTheComplementWithTheLabelOfTheStoredValue) {
    struct Case {
        Value best;
        int depth;
        DatabaseResult expected;
    };
    const Case cases[] = {
        {31990, 7, {kLabelLoss, -31991, 8}},   // a win stored as -31991: "loss"
        {31744, 1, {kLabelLoss, -31745, 2}},
        {-31990, 9, {kLabelWin, 31989, 10}},  // a loss stored as 31989: "win"
        {-31745, 3, {kLabelWin, 31744, 4}},
        {-31744, 3, {kLabelScore, 31743, 4}},  // the complement is no longer proven
        {0, 5, {kLabelScore, -1, 6}},
        {120, 2, {kLabelScore, -121, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        EXPECT_EQ(searchedPositionResult(c.best, c.depth), c.expected);
    }
}

// The game 7,7 / 8,8 on 15 x 15 with the engine to move; root moves as a
// search leaves them.
class RecordSearch : public ::testing::Test {
protected:
    void SetUp() override {
        pos = test::newPosition(15, 15);
        makeMove(*pos, moveO(7, 7));
        makeMove(*pos, moveX(8, 8));
    }

    static RootMove line(Move move, Value score, Value previous) {
        RootMove rootMove(move);
        rootMove.score = score;
        rootMove.previousScore = previous;
        return rootMove;
    }

    // The record expected for the game followed by `moves`.
    DatabaseRecord expected(std::vector<Move> moves, DatabaseResult result) const {
        moves.insert(moves.begin(), {moveO(7, 7), moveX(8, 8)});
        DatabaseRecord record = buildKey(moves, 15, 15);
        writeResult(record, result);
        return record;
    }

    std::unique_ptr<Position> pos;
};

TEST_F(RecordSearch, RecordsEveryReportedLineWithTheScoreOfItsIteration) {
    const std::vector<RootMove> rootMoves = {line(moveO(6, 6), 40, 30), line(moveO(9, 9), 31990, 20),
                                             line(moveO(6, 8), -31990, -5), line(moveO(5, 5), 7, 8)};
    // Lines 0 and 1 were searched at depth 6; line 2 keeps the score of depth 5;
    // the fourth is beyond the three lines reported.
    const std::vector<DatabaseRecord> records = recordSearch(*pos, rootMoves, 3, 1, 6, -kValueInfinite, kValueInfinite);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].bytes, expected({moveO(6, 6)}, {kLabelScore, -40, 6}).bytes);
    EXPECT_EQ(records[1].bytes, expected({moveO(9, 9)}, {kLabelWin, -31990, 6}).bytes);
    EXPECT_EQ(records[2].bytes, expected({moveO(6, 8)}, {kLabelScore, 5, 5}).bytes);
}

TEST_F(RecordSearch, ProvenBestScoreAlsoRecordsTheSearchedPosition) {
    const std::vector<RootMove> rootMoves = {line(moveO(6, 8), -31990, -31990)};
    const std::vector<DatabaseRecord> records = recordSearch(*pos, rootMoves, 1, 1, 9, -kValueInfinite, kValueInfinite);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].bytes, expected({}, {kLabelWin, 31989, 10}).bytes);
    EXPECT_EQ(records[1].bytes, expected({moveO(6, 8)}, {kLabelLoss, 31990, 9}).bytes);
}

TEST_F(RecordSearch, RecordsOfEachRuleCarryTheirRuleInTheKey) {
    for (const auto& [rule, tag] : {std::pair{Rule::Freestyle, kFreestyleKeyTag}, std::pair{Rule::Renju, kRenjuKeyTag},
                                    std::pair{Rule::Caro, kCaroKeyTag}}) {
        changeRule(*pos, rule);
        const std::vector<RootMove> rootMoves = {line(moveO(6, 6), 40, 30)};
        const std::vector<DatabaseRecord> records =
            recordSearch(*pos, rootMoves, 1, 0, 6, -kValueInfinite, kValueInfinite);
        ASSERT_EQ(records.size(), 1u);
        DatabaseRecord exactFive = expected({moveO(6, 6)}, {kLabelScore, -40, 6});
        EXPECT_EQ(recordKey(exactFive)[0], kExactFiveKeyTag);
        EXPECT_EQ(recordKey(records[0])[0], tag);
        // Apart from the tag the two records are the same bytes.
        exactFive.bytes[2] = tag;
        EXPECT_EQ(records[0].bytes, exactFive.bytes);
    }
}

TEST_F(RecordSearch, LeavesOutLinesNotSearchedAtDepthOneAndScoresOutsideTheWindow) {
    const std::vector<RootMove> rootMoves = {line(moveO(6, 6), 12, -kValueInfinite),
                                             line(moveO(9, 9), -kValueInfinite, -kValueInfinite),
                                             line(moveO(6, 8), 3, 3)};
    // At depth 1 only the lines up to the one searched last count, and a
    // line never searched (-32001) is no result.
    std::vector<DatabaseRecord> records = recordSearch(*pos, rootMoves, 3, 1, 1, -kValueInfinite, kValueInfinite);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bytes, expected({moveO(6, 6)}, {kLabelScore, -12, 1}).bytes);

    // The window is open at both ends.
    records = recordSearch(*pos, rootMoves, 3, 2, 4, 3, 12);
    EXPECT_TRUE(records.empty());

    // The no-move result of a search without candidates records nothing.
    const std::vector<RootMove> noMove = {RootMove(kNoMove)};
    EXPECT_TRUE(recordSearch(*pos, noMove, 1, 0, 1, -kValueInfinite, kValueInfinite).empty());
}

}  // namespace
}  // namespace morrow
