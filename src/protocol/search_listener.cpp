// The controller as the listener of the searches it starts: the realtime
// lines while the engine thinks, and at the end the mood and information
// lines, the engine's stone, the request to ponder, the move itself and the
// records of the position database.
#include "database/search_records.h"
#include "engine/time_manager.h"
#include "protocol/game_controller.h"
#include "protocol/output.h"
#include "protocol/search_report.h"
#include "search/thread_pool.h"

namespace morrow {

// A board manager that speaks the extended protocol shows these while the
// engine thinks, when it has asked for details.
void GameController::iterationFinished(const MainSearchWorker& main, Value alpha, Value beta) {
    if (ponderSearchRuns() || !searchReportsExtended || !settings.showDetail) return;
    sendLine("MESSAGE ", searchInfoText(main, main.iterationDepth, alpha, beta, true));
    sendLine("MESSAGE REALTIME REFRESH");
    const Move best = main.rootMoves.front().pv.front();
    sendLine("MESSAGE REALTIME BEST ", squareX(moveSquare(best)), ",", squareY(moveSquare(best)));
}

// A ponder search ends silently. Otherwise: the mood line, the information
// line, the engine's stone on the game board, the request to ponder on the
// expected reply, and last the move itself, once the controller no longer
// counts as searching.
void GameController::searchFinished(MainSearchWorker& main, SearchWorker& chosenThread) {
    if (threadPool.ponder.active.exchange(false)) {
        searching.exchange(false);
        return;
    }
    // Read before the move is out: from then on the command loop may take a
    // YXNBEST that changes the count.
    const unsigned lines = threadPool.multiPV;
    const RootMove& chosen = chosenThread.rootMoves.front();
    if (chosenThread.iterationDepth > 2) {
        const std::string mood = moodLine(scoreTrend, main.previousScore);
        if (!mood.empty()) sendLine(mood);
    }
    // The lines of the thread whose move is played (with several threads it
    // need not be the main one).
    sendLine("MESSAGE ", searchInfoText(chosenThread, chosenThread.iterationDepth, -kValueInfinite, kValueInfinite,
                                        searchReportsExtended));

    const Square reply = replySquare(*position, chosen.pv.front());
    putSearchMove(reply);
    // The request to ponder is queued before the move goes out, so that it
    // comes before the opponent's answer. A one-move variation was already
    // given the table's reply when there was one. A quick move asks for none.
    if (settings.ponderingEnabled && !timeManager.quickMove(searchLimits) && moveSquare(chosen.pv.front()) == reply &&
        chosen.pv.size() >= 2)
        commands->pushPonderRequest(moveSquare(chosen.pv[1]));
    // No longer searching before the move is out: the manager's next command
    // may follow the move at once and must not be refused.
    searching.exchange(false);
    sendLine(squareX(reply), ",", squareY(reply));

    // Recorded after the move is out, so that the manager does not wait for it.
    positionDatabase.insert(recordSearch(*main.position, main.rootMoves, lines, main.lineIndex, main.iterationDepth,
                                         -kValueInfinite, kValueInfinite));
}

}  // namespace morrow
