#include "protocol/database_commands.h"

#include <vector>

#include "database/candidate_results.h"
#include "protocol/output.h"
#include "search/root_moves.h"

namespace morrow {

// The candidates come from the game board, the stones of the keys from the
// query list; the board is read while no search places its move.
void answerDatabaseQuery(const AttachedDatabase& database, const Game& game, std::span<const Move> queryMoves) {
    std::vector<CandidateResult> answers;
    bool inUse = false;
    game.readLocked([&](const Position& pos) {
        inUse = database.readInUse([&](const PositionDatabase* stored) {
            if (stored)
                answers = storedCandidateResults(*stored, queryMoves, rootCandidates(pos), static_cast<int>(pos.width),
                                                 static_cast<int>(pos.height), pos.rule);
        });
    });
    if (!inUse) return;

    sendLine("MESSAGE DATABASE REFRESH");
    for (const CandidateResult& answer : answers) {
        sendLine("MESSAGE DATABASE ", squareX(answer.square), " ", squareY(answer.square), " ",
                 static_cast<unsigned>(answer.result.label), " ", answer.result.value, " ", answer.result.depth);
    }
    sendLine("MESSAGE DATABASE DONE");
}

}  // namespace morrow
