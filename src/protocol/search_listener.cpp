// The controller as the listener of the searches it starts: the realtime
// lines while the engine thinks, and at the end the mood and information
// lines, the engine's stone, the request to ponder, the move itself and the
// records of the position database.
#include <string>
#include <vector>

#include "database/search_records.h"
#include "protocol/game_controller.h"
#include "protocol/output.h"
#include "protocol/search_report.h"

namespace morrow {

// A board manager that speaks the extended protocol shows these while the
// engine thinks, when it has asked for details.
void GameController::iterationFinished(const SearchReport& report) {
    if (ponderSearchRuns() || !searchReportsExtended || !settings.showDetail) return;
    sendLine("MESSAGE ", formatSearchInfo(*position, report, true));
    sendLine("MESSAGE REALTIME REFRESH");
    const Move best = report.lines.front().pv.front();
    sendLine("MESSAGE REALTIME BEST ", squareX(moveSquare(best)), ",", squareY(moveSquare(best)));
}

// A ponder search ends silently. Otherwise: the mood line, the information
// line, the engine's stone on the game board, the request to ponder on the
// expected reply, and last the move itself, once the controller no longer
// counts as searching.
void GameController::searchFinished(const SearchResult& result) {
    if (result.ponderEnded) {
        searching.exchange(false);
        return;
    }
    const SearchReport& report = result.report;
    if (report.depth > 2) {
        const std::string mood = moodLine(scoreTrend, result.score);
        if (!mood.empty()) sendLine(mood);
    }
    // The lines of the worker whose move is played (with several threads it
    // need not be the main one).
    sendLine("MESSAGE ", formatSearchInfo(*position, report, searchReportsExtended));
    // What the database learns is read off the game position as it was
    // searched, before the move is on it.
    const std::vector<DatabaseRecord> records =
        recordSearch(*position, report.lines, static_cast<unsigned>(report.lines.size()), report.lineIndex,
                     report.depth, -kValueInfinite, kValueInfinite);

    const Square reply = replySquare(*position, result.move);
    putSearchMove(reply);
    // The request to ponder is queued before the move goes out, so that it
    // comes before the opponent's answer. A one-move variation was already
    // given the table's reply when there was one. A quick move asks for none.
    if (settings.ponderingEnabled && !result.quickMove && moveSquare(result.move) == reply &&
        result.ponderMove != kNoMove)
        commands->pushPonderRequest(moveSquare(result.ponderMove));
    // No longer searching before the move is out: the manager's next command
    // may follow the move at once and must not be refused.
    searching.exchange(false);
    sendLine(squareX(reply), ",", squareY(reply));

    // Recorded after the move is out, so that the manager does not wait for it.
    positionDatabase.insert(records);
}

}  // namespace morrow
