// The one object that owns the game: the position, the settings, the command
// queue with its input reader, the block list and the flags that tell
// whether a search runs. Every command line is executed on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/position.h"
#include "database/attached_database.h"
#include "protocol/command_queue.h"
#include "protocol/input_reader.h"
#include "protocol/parsing.h"
#include "protocol/settings.h"

namespace morrow {

// Where the command lines come from: standard input, read by the input
// reader thread, or only what is handed to injectCommands (a program that
// drives the engine in-process, such as a fuzzer).
enum class CommandSource { StandardInput, InjectedOnly };

class GameController {
public:
    // A size x size board and the tuning parameters read from params; starts
    // the input reader when the lines come from standard input.
    GameController(int size, std::string_view params, CommandSource source = CommandSource::StandardInput);
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // Executes lines until END. The end of the input ends the loop as END does.
    void commandLoop();

    // Runs one line; false only after END.
    bool dispatchCommand(std::string line);

    // The next line, trimmed; nothing once the input has ended and every
    // queued line was taken.
    std::optional<std::string> readCommand();

    // Upper-cases the text and queues each of its newline-separated pieces,
    // trimmed (empty pieces too), behind the lines already waiting.
    void injectCommands(std::string_view text);

    // No line follows the queued ones: once they are taken, reading ends as
    // at the end of standard input.
    void endInput();

    // Seen by the main search thread while and after it searches a move of
    // this controller.
    std::atomic<bool> searching{false};  // a search started here runs
    std::atomic<bool> pondering{false};  // the running search is a ponder search
    const Settings& currentSettings() const { return settings; }
    const Position& gamePosition() const { return *position; }
    // The position database: looked up when a search prepares its root moves
    // and filled at the end of every search started here.
    AttachedDatabase& database() { return positionDatabase; }
    // Replaces the attached database by the file at path (written back first).
    void attachDatabase(const std::string& path);
    // Places a stone when the square is on the board and empty; otherwise
    // prints the diagnostics, the board dump and the refusal.
    void putOwnStone(std::int64_t x, std::int64_t y);
    // The search thread's way to place its move at the end of a search: the
    // one change to the game position that can meet a YXQUERYDATABASEALL
    // (let through while the engine thinks) reading it.
    void putSearchMove(Square square);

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
    void readBlockList(bool remove);

    // Coordinates of a command argument on the current board; prints
    // "ERROR bad coordinates" when the argument is not a coordinate pair.
    std::optional<Coordinates> coordinatesOrError(std::string_view argument);
    void resizeBoard(int width, int height);
    void putOpponentStone(std::int64_t x, std::int64_t y);
    void putStone(std::int64_t x, std::int64_t y, Move colorBits);
    void takeBack(int x, int y, Move colorBits);
    void readStoneList();

    // SWAP2BOARD: reads the listed stones onto the board, moves the swap2
    // stage on and proposes the opening or decides on the stones shown.
    void swap2Board();
    // The stage after this command's stone list: 1 asked to open, 2 shown
    // three stones, 3 shown five after three, 4 nothing to do.
    int readSwap2Board(int previousStage);
    void proposeOpening();
    // Judges the line the given number of moves on; prints SWAP when it
    // scores below swapBelow for the engine, else plays and prints its move.
    void decideToSwap(int plies, Value swapBelow);

    // INFO.
    void applyInfo(std::string_view argument);

    // Database commands.
    void setDatabase();
    void queryDatabaseAll();

    // Information commands.
    void showForbidden();
    void setBestCount(std::string_view argument);
    void showInfo();

    // The meeting points with the search, its thread pool and the hash table.
    void startSearch(bool ponder);
    void stopSearch();
    void waitForSearch();
    void clearSearchPonderFlag();
    void resetScoreTrend();
    // A limit for the whole process: the hash table gets what the engine's
    // own memory leaves of it, and keeps within it from then on.
    void limitMemory(std::uint64_t limitBytes);
    // HASH_SIZE: resizes within the memory limit and replies with the size in use.
    void resizeHashTableOnRequest(std::uint64_t budgetBytes);
    void rebuildSearchTables(int caution);
    void rebuildSearchThreads();
    void playRule(Rule rule);
    // Runs a change of a structure the search reads at once when no search
    // can be running, after waiting for the end of one that is; keeps it for
    // later while a ponder search goes on.
    void whenSearchIdle(std::function<void()> change);
    void applyDeferredChanges();
    // Ends a ponder search that a command other than its reply interrupts
    // and takes the predicted stone back.
    void endPonderSearch();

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
    Move ponderMove = kNoMove;
    std::vector<Move> blockList;
    int swap2Stage = 0;  // left by the last SWAP2BOARD; 0 before the first
    std::vector<std::function<void()>> deferredChanges;  // kept during a ponder search
    std::int64_t commandTime = 0;  // steady clock ms when the running command was taken
    bool searchUnderClock = false;  // the last search started here is bounded by the manager's clock
    std::uint64_t memoryLimit = 0;  // bytes for the whole process, INFO MAX_MEMORY; 0 = none
};

}  // namespace morrow
