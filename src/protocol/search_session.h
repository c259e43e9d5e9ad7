// The searches a game controller starts and all that hangs on them: the
// search of a turn or a ponder search on the opponent's time, the changes of
// what the searches run on (the table, the threads, the reductions, the
// rule), which a ponder search defers until it ends, and, as the listener of
// the searches, what a search prints while it runs and, when it ends, its
// information line, the move on the game board and on the output, the
// request to ponder and the records of the position database.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "board/types.h"
#include "database/attached_database.h"
#include "protocol/command_queue.h"
#include "protocol/game.h"
#include "protocol/search_report.h"
#include "protocol/settings.h"
#include "search/search_engine.h"
#include "search/search_listener.h"

namespace morrow {

class SearchSession final : public SearchListener {
public:
    // Searches the game on the engine under the settings; the searches'
    // moves go onto the game, their records into the database and their
    // requests to ponder into the queue.
    SearchSession(SearchEngine& searchEngine, Game& searchedGame, const Settings& gameSettings,
                  AttachedDatabase& positionDatabase, CommandQueue& commandQueue);

    // --- The searches ---

    // Searches the game's position for the engine's move, under limits from
    // the settings whose clock runs from the command's arrival (requested),
    // so that everything done since counts against the turn. Its reports
    // name moves the extended protocol's way when the manager speaks it.
    // Returns once the search runs.
    void start(std::int64_t requested, bool extendedProtocol);
    // Plays the opponent's expected reply, when its square is free, and
    // thinks about the answer on the opponent's time.
    void startPonder(Square expectedReply, std::int64_t requested, bool extendedProtocol);
    // The running search ends and prints its move.
    void stop() { engine.stop(); }
    // Returns once no search runs.
    void wait() { engine.waitForSearch(); }
    // END: the running search stops now, whatever bounds it (a turn time
    // may be days, a depth or node limit minutes), and a normal one prints
    // its move first; a ponder search prints nothing. A table still getting
    // its memory is given up.
    void end();

    // A search started here runs; cleared by the search thread when it has
    // told its result.
    bool searching() const { return searchRuns.load(); }
    // The number of the search started last (the first is 1): a request to
    // ponder carries the number of the search that asked for it.
    std::uint64_t lastSearch() const { return searchesStarted; }
    // The running search is a ponder search the manager's reply has not yet
    // confirmed.
    bool pondering() const { return engine.pondering(); }
    // When the ponder search thinks about the reply on this square, it goes
    // on as the search of this turn: true. Otherwise nothing changes.
    bool confirmPonder(Square reply);
    // Ends a ponder search that a command other than its reply interrupts,
    // takes the predicted stone back and makes the changes it deferred.
    void endPonder();

    // Forgets the scores that the mood lines compare between moves.
    void resetScoreTrend() { scoreTrend = ScoreTrend{}; }

    // --- What the searches run on ---

    // INFO MAX_MEMORY: a limit for the whole process, from now on; the table
    // gets what the engine's own memory leaves of it.
    void limitMemory(std::uint64_t limitBytes);
    // INFO HASH_SIZE: resizes within the memory limit and replies with the
    // size in use.
    void resizeTable(std::uint64_t budgetBytes);
    // INFO CAUTION_FACTOR.
    void setCaution(int caution);
    // INFO THREAD_NUM: new search threads, as many as asked for (1 to
    // kMaxSearchThreads) as far as the memory limit allows.
    void setThreads(std::int64_t requested);
    // INFO RULE: the game goes on under the rule at once.
    void playRule(Rule rule);
    // Runs a change of a structure the search reads at once when no search
    // can be running, after waiting for the end of one that is; keeps it for
    // the end of a ponder search.
    void whenIdle(std::function<void()> change);

    // --- What the searches tell, on the main search thread ---

    // The realtime lines after each iteration, when the manager has asked for them.
    void iterationFinished(const SearchReport& report) override;
    // The mood and information lines, the engine's stone on the game board,
    // the request to ponder on the expected reply, the move itself and the
    // records of the position database; nothing after a ponder search that
    // was ended.
    void searchFinished(const SearchResult& result) override;

private:
    void search(bool ponder, std::int64_t requested, bool extendedProtocol);
    void applyDeferredChanges();
    // New search threads start a new score trend.
    void afterThreadsChanged(bool threadsRemade);

    SearchEngine& engine;
    Game& game;
    const Settings& settings;
    AttachedDatabase& database;
    CommandQueue& commands;
    std::atomic<bool> searchRuns{false};
    std::uint64_t searchesStarted = 0;  // written between searches only
    bool reportsExtended = false;   // the running search's reports name moves the extended protocol's way
    Move predictedReply = kNoMove;  // the opponent stone a ponder search thinks about
    ScoreTrend scoreTrend;          // how the chosen score moved from move to move, for the mood lines
    std::vector<std::function<void()>> deferredChanges;  // kept during a ponder search
};

}  // namespace morrow
