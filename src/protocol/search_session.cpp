#include "protocol/search_session.h"

#include <string>
#include <utility>

#include "database/root_move_filter.h"
#include "database/search_records.h"
#include "protocol/limits_from_settings.h"
#include "protocol/output.h"

namespace morrow {

SearchSession::SearchSession(SearchEngine& searchEngine, Game& searchedGame, const Settings& gameSettings,
                             AttachedDatabase& positionDatabase, CommandQueue& commandQueue)
    : engine(searchEngine),
      game(searchedGame),
      settings(gameSettings),
      database(positionDatabase),
      commands(commandQueue) {}

void SearchSession::start(std::int64_t requested, bool extendedProtocol) { search(false, requested, extendedProtocol); }

void SearchSession::startPonder(Square expectedReply, std::int64_t requested, bool extendedProtocol) {
    if (cellAt(game.position(), expectedReply) != 0) return;
    predictedReply = makeMoveWord(expectedReply, Color::O);
    game.putOpponentStone(squareX(expectedReply), squareY(expectedReply));
    search(true, requested, extendedProtocol);
}

void SearchSession::search(bool ponder, std::int64_t requested, bool extendedProtocol) {
    wait();
    applyDeferredChanges();
    SearchLimits limits = limitsFromSettings(settings, game.width(), game.height(), game.blockedSquares(), requested);
    limits.setupStoneCount = static_cast<std::int32_t>(game.setupStoneCount());
    reportsExtended = extendedProtocol;
    ++searchesStarted;
    // Raised here, before the search thread runs, so that the next command
    // already meets the search-mode gate.
    searchRuns.exchange(true);
    // The database in use decides root moves by what it has proven before.
    engine.beginSearch(game.position(), limits, this, rootMoveFilter(&database), ponder);
}

void SearchSession::end() {
    stop();
    wait();
    engine.abandonTableResize();
}

// The search stops pondering before it may end, so that it reports its move
// as a normal one.
bool SearchSession::confirmPonder(Square reply) {
    if (reply != moveSquare(predictedReply)) return false;
    predictedReply = kNoMove;
    engine.ponderHit();
    return true;
}

// The search is told to stop and waited for: the command that interrupted it
// then finds the position, the table and the threads to itself. The predicted
// reply was never played, so its stone leaves the board with the search;
// left there, it would be the last stone a TAKEBACK finds and a phantom in
// every position a later command keeps (PLAY, YXBOARD, YXNBEST and others).
void SearchSession::endPonder() {
    const Square predicted = moveSquare(predictedReply);
    predictedReply = kNoMove;
    stop();
    wait();
    game.takeBack(squareX(predicted), squareY(predicted), kColorBitsO);
    applyDeferredChanges();
}

// Warns at once when the engine needs more than the limit even with one
// thread and the smallest table.
void SearchSession::limitMemory(std::uint64_t limitBytes) {
    if (!engine.setMemoryLimit(limitBytes))
        sendLine("MESSAGE MAX_MEMORY ", limitBytes, " is below the ", engine.memoryWithoutTable(),
                 " bytes the engine needs without a hash table; the table keeps its smallest size");
    whenIdle([this] { afterThreadsChanged(engine.fitToMemory(false)); });
}

// Replies with the size asked for when the table got it, else with the
// bytes it holds.
void SearchSession::resizeTable(std::uint64_t budgetBytes) {
    const std::uint64_t budget = engine.tableBudget(budgetBytes);
    // During a ponder search the resize waits for its end, but the manager
    // gets its answer now: the size asked for.
    if (pondering()) {
        whenIdle([this, budget] { engine.resizeTable(budget); });
        sendLine("MESSAGE INFO HASH_SIZE ", budgetBytes);
        return;
    }
    whenIdle([this, budgetBytes, budget] {
        const bool granted = engine.resizeTable(budget) && budget == budgetBytes;
        sendLine("MESSAGE INFO HASH_SIZE ", granted ? budgetBytes : engine.tableBytes());
    });
}

void SearchSession::setCaution(int caution) {
    whenIdle([this, caution] { engine.setCaution(caution); });
}

void SearchSession::setThreads(std::int64_t requested) {
    engine.requestThreads(requested);
    whenIdle([this] { afterThreadsChanged(engine.fitToMemory(true)); });
}

// The stones are replayed on the rule's tables. What the table learnt under
// the old rule would be wrong under the new one, so it is forgotten.
void SearchSession::playRule(Rule rule) {
    whenIdle([this, rule] {
        if (game.playRule(rule)) engine.clearTable();
    });
}

void SearchSession::afterThreadsChanged(bool threadsRemade) {
    if (threadsRemade) resetScoreTrend();
}

void SearchSession::whenIdle(std::function<void()> change) {
    if (pondering()) {
        deferredChanges.push_back(std::move(change));
        return;
    }
    wait();
    change();
}

void SearchSession::applyDeferredChanges() {
    for (const auto& change : deferredChanges) change();
    deferredChanges.clear();
}

// A board manager that speaks the extended protocol shows these while the
// engine thinks, when it has asked for details.
void SearchSession::iterationFinished(const SearchReport& report) {
    if (pondering() || !reportsExtended || !settings.showDetail) return;
    sendLine("MESSAGE ", formatSearchInfo(game.position(), report, true));
    sendLine("MESSAGE REALTIME REFRESH");
    const Move best = report.lines.front().pv.front();
    sendLine("MESSAGE REALTIME BEST ", squareX(moveSquare(best)), ",", squareY(moveSquare(best)));
}

// The move itself goes out last, once the session no longer counts as
// searching.
void SearchSession::searchFinished(const SearchResult& result) {
    if (result.ponderEnded) {
        searchRuns.exchange(false);
        return;
    }
    const SearchReport& report = result.report;
    if (report.depth > 2) {
        const std::string mood = moodLine(scoreTrend, result.score);
        if (!mood.empty()) sendLine(mood);
    }
    // The lines of the worker whose move is played (with several threads it
    // need not be the main one).
    const Position& searched = game.position();
    sendLine("MESSAGE ", formatSearchInfo(searched, report, reportsExtended));
    // What the database learns is read off the game position as it was
    // searched, before the move is on it.
    const std::vector<DatabaseRecord> records =
        recordSearch(searched, report.lines, static_cast<unsigned>(report.lines.size()), report.lineIndex, report.depth,
                     -kValueInfinite, kValueInfinite);

    const Square reply = replySquare(searched, result.move);
    game.putSearchMove(reply);
    // The request to ponder is queued before the move goes out, so that it
    // comes before the opponent's answer. A one-move variation was already
    // given the table's reply when there was one. A quick move asks for none.
    if (settings.ponderingEnabled && !result.quickMove && moveSquare(result.move) == reply &&
        result.ponderMove != kNoMove)
        commands.pushPonderRequest(moveSquare(result.ponderMove), searchesStarted);
    // No longer searching before the move is out: the manager's next command
    // may follow the move at once and must not be refused.
    searchRuns.exchange(false);
    sendLine(squareX(reply), ",", squareY(reply));

    // Recorded after the move is out, so that the manager does not wait for it.
    database.insert(records);
}

}  // namespace morrow
