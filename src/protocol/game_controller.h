// The one object that owns the game: the position, the settings, the command
// queue with its input reader, the block list and the flags that tell
// whether a search runs. Every command line is executed on it. On the game
// position the engine's stones are X and the opponent's O (the manager's
// 1 and 2 of BOARD), whichever of them is black.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "board/position.h"
#include "database/attached_database.h"
#include "platform/clock.h"
#include "protocol/command_queue.h"
#include "protocol/input_reader.h"
#include "protocol/parsing.h"
#include "protocol/search_report.h"
#include "protocol/settings.h"
#include "protocol/swap2.h"
#include "search/search_engine.h"
#include "search/search_listener.h"

namespace morrow {

// Where the command lines come from: standard input, read by the input
// reader thread, or only what is handed to injectCommands (a program that
// drives the engine in-process, such as a fuzzer).
enum class CommandSource { StandardInput, InjectedOnly };

// How the list of a multi-line command ended.
enum class ListEnd {
    Done,        // the line holding DONE
    BadLine,     // a line that is not the expected numbers; reported
    Stopped,     // the command stopped reading before DONE
    InputEnded,  // no line will come
};

// Listens to the searches it starts: it prints what they find and plays
// their moves.
class GameController final : public SearchListener {
public:
    // A size x size board and the tuning parameters read from params, played
    // by the searches of the engine; starts the input reader when the lines
    // come from standard input.
    GameController(SearchEngine& searchEngine, int size, std::string_view params,
                   CommandSource source = CommandSource::StandardInput);
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Executes lines until END. The end of the input ends the loop as END does.
    void commandLoop();

    // Runs one line that arrived at the given steady clock time (ms); a
    // search it starts counts its time from then. False only after END.
    bool dispatchCommand(std::string line, std::int64_t arrival = steadyClockMs());

    // The next line, trimmed; nothing once the input has ended and every
    // queued line was taken. A request to ponder stays queued for the
    // command loop.
    std::optional<std::string> readCommand();

    // Upper-cases the text and queues each of its newline-separated pieces,
    // trimmed (empty pieces too), behind the lines already waiting.
    void injectCommands(std::string_view text);

    // No line follows the queued ones: once they are taken, reading ends as
    // at the end of standard input.
    void endInput();

    // A search started here runs; cleared by the search thread when it has
    // told its result.
    std::atomic<bool> searching{false};
    const Settings& currentSettings() const { return settings; }
    const Position& gamePosition() const { return *position; }
    // Replaces the attached database by the file at path (written back first).
    void attachDatabase(const std::string& path);
    // The number of best lines every search reports from now on (the command
    // line's MULTIPV; YXNBEST changes it too).
    void setMultiPV(unsigned lines) { settings.multiPV = lines; }
    // Places a stone when the square is on the board and empty; otherwise
    // prints the diagnostics, the board dump and the refusal.
    void putOwnStone(std::int64_t x, std::int64_t y);

    // What the searches started here find, on the main search thread: the
    // realtime lines after each iteration, and at the end the move with its
    // information lines, the stone on the game board, the request to ponder
    // on the expected reply and the records of the position database.
    void iterationFinished(const SearchReport& report) override;
    void searchFinished(const SearchResult& result) override;

private:
    // Board commands.
    void start(std::string_view argument);
    void rectStart(std::string_view argument);
    void restart();
    void begin();
    void turn(std::string_view argument);
    void play(std::string_view argument);
    void takeBackCommand(std::string_view argument);
    void board();
    void yxBoard();
    void ponder(std::string_view argument);
    // Plays the opponent's expected reply and thinks about the answer on
    // the opponent's time, when the square is free.
    void startPonderSearch(Square expectedReply);
    void readBlockList(bool remove);

    // Reads the lines of a multi-line command up to the one holding DONE.
    // Each must hold `count` numbers ("x,y", or "x,y,who" for three); the
    // first that does not ends the list with "ERROR x,y or DONE expected
    // after <command>". Each list line goes to take, which returns false to
    // stop reading there.
    ListEnd readNumberLines(std::size_t count, std::string_view command,
                            const std::function<bool(std::span<const std::int64_t>)>& take);

    // Coordinates of a command argument on the current board; prints
    // "ERROR bad coordinates" when the argument is not a coordinate pair.
    std::optional<Coordinates> coordinatesOrError(std::string_view argument);
    void resizeBoard(int width, int height);
    void putOpponentStone(std::int64_t x, std::int64_t y);
    void putStone(std::int64_t x, std::int64_t y, Move colorBits);
    void takeBack(int x, int y, Move colorBits);
    void readStoneList();

    // SWAP2BOARD: reads the listed stones onto the board and answers what
    // the swap2 flow asks of the engine.
    void swap2Board();

    // INFO.
    void applyInfo(std::string_view argument);

    // Database commands.
    void setDatabase();
    void queryDatabaseAll();

    // Information commands.
    void showForbidden();
    void setBestCount(std::string_view argument);
    void showInfo();

    // The meeting points with the search engine.
    void startSearch(bool ponder);
    void stopSearch();
    void waitForSearch();
    // The running search is a ponder search the manager's reply has not yet
    // confirmed.
    bool ponderSearchRuns() const;
    // Lets a ponder search go on as a normal search under the time limits.
    void confirmPonderSearch();
    // Forgets the scores that the mood lines compare between moves.
    void resetScoreTrend() { scoreTrend = ScoreTrend{}; }
    // The search thread's way to place its move at the end of a search: the
    // one change to the game position that can meet a YXQUERYDATABASEALL
    // (let through while the engine thinks) reading it.
    void putSearchMove(Square square);
    // A limit for the whole process: the hash table gets what the engine's
    // own memory leaves of it, and keeps within it from then on.
    void limitMemory(std::uint64_t limitBytes);
    // HASH_SIZE: resizes within the memory limit and replies with the size in use.
    void resizeHashTableOnRequest(std::uint64_t budgetBytes);
    void rebuildSearchTables(int caution);
    // INFO THREAD_NUM: new search threads, as many as asked for (1 to
    // kMaxSearchThreads) as far as the memory limit allows.
    void rebuildSearchThreads(std::int64_t requested);
    void playRule(Rule rule);
    // Names the side that moved first (its colour bits); under renju the
    // stones are read again by the tables of that colour of black.
    void setBlack(std::uint32_t colorBits) { setBlackColor(*position, colorBits); }
    void afterResourcesChanged(bool threadsRemade);
    // Runs a change of a structure the search reads at once when no search
    // can be running, after waiting for the end of one that is; keeps it for
    // later while a ponder search goes on.
    void whenSearchIdle(std::function<void()> change);
    void applyDeferredChanges();
    // Ends a ponder search that a command other than its reply interrupts
    // and takes the predicted stone back.
    void endPonderSearch();

    SearchEngine& engine;
    // Written back when the controller goes, at the end of the program.
    AttachedDatabase positionDatabase;
    std::unique_ptr<Position> position;
    // Held by the search thread while it places its move and by a database
    // query while it reads the position; the command loop's other handlers
    // never meet a running search on the position.
    std::mutex searchMoveMutex;
    std::shared_ptr<CommandQueue> commands;
    std::optional<InputReader> inputReader;
    Settings settings;
    int boardWidth;
    int boardHeight;
    // A command word beginning with YX was seen: the board manager speaks the
    // extended protocol (information lines name moves its way, START takes
    // two sizes, realtime lines may be shown).
    bool extendedProtocol = false;
    // extendedProtocol as the running search began: its reports keep to it.
    bool searchReportsExtended = false;
    // Stones on the board when the manager last set it up (BOARD, SWAP2BOARD);
    // the time budget favours the first moves after a set-up.
    std::uint64_t setupStoneCount = 0;
    // How the chosen score moved from move to move, for the mood lines.
    ScoreTrend scoreTrend;
    std::vector<Move> blockList;
    Swap2Flow swap2;  // the swap2 stage, left by the last SWAP2BOARD
    std::vector<std::function<void()>> deferredChanges;  // kept during a ponder search
    std::int64_t commandTime = 0;  // steady clock ms when the running command arrived
    bool searchUnderClock = false;  // the last search started here is bounded by the manager's clock
    Move predictedReply = kNoMove;  // the opponent stone a ponder search thinks about
};

}  // namespace morrow
