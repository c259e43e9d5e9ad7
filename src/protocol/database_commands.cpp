// The commands of the position database: attaching a file and asking for the
// stored results of every candidate move.
#include <string>
#include <vector>

#include "board/types.h"
#include "database/candidate_results.h"
#include "protocol/game_controller.h"
#include "protocol/output.h"
#include "search/root_moves.h"

namespace morrow {

void GameController::attachDatabase(const std::string& path) { positionDatabase.attach(path); }

// The path is the next line as it was typed (trimmed): file names may
// differ by case alone.
void GameController::setDatabase() {
    if (const std::optional<std::string> path = readCommand()) attachDatabase(*path);
}

void GameController::queryDatabaseAll() {
    // The stones of the query, in playing order.
    std::vector<Move> queryMoves;
    const ListEnd end = readNumberLines(2, "YXQUERYDATABASEALL", [&](std::span<const std::int64_t> pair) {
        // x * 32 + y as the square, taken as it is: the key keeps its two
        // five-bit fields. Unsigned arithmetic, so no pair can overflow.
        const auto square = static_cast<std::uint64_t>(pair[0]) * kGridStride + static_cast<std::uint64_t>(pair[1]);
        queryMoves.push_back(static_cast<Move>(square & kMoveSquareMask));
        return true;
    });
    if (end != ListEnd::Done) return;

    // The candidates come from the game board, the stones of the keys from
    // the query list.
    std::vector<CandidateResult> answers;
    bool inUse = false;
    {
        const std::lock_guard<std::mutex> positionLock(searchMoveMutex);
        inUse = positionDatabase.readInUse([&](const PositionDatabase* database) {
            if (database)
                answers = storedCandidateResults(*database, queryMoves, rootCandidates(*position), boardWidth,
                                                 boardHeight, position->rule);
        });
    }
    if (!inUse) return;

    sendLine("MESSAGE DATABASE REFRESH");
    for (const CandidateResult& answer : answers) {
        sendLine("MESSAGE DATABASE ", squareX(answer.square), " ", squareY(answer.square), " ",
                 static_cast<unsigned>(answer.result.label), " ", answer.result.value, " ", answer.result.depth);
    }
    sendLine("MESSAGE DATABASE DONE");
}

}  // namespace morrow
