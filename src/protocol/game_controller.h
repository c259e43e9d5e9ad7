// The one object every command line is executed on: it keeps the game, the
// settings, the attached database, the command queue with its input reader
// and the swap2 stage, reads the lines and dispatches them to their
// commands; the search session (search_session.h) runs the searches the
// commands ask for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "database/attached_database.h"
#include "platform/clock.h"
#include "protocol/command_queue.h"
#include "protocol/game.h"
#include "protocol/input_reader.h"
#include "protocol/parsing.h"
#include "protocol/search_session.h"
#include "protocol/settings.h"
#include "protocol/swap2.h"
#include "search/search_engine.h"

namespace morrow {

// Where the command lines come from: standard input, read by the input
// reader thread, or only what is handed to injectCommands (a program that
// drives the engine in-process, such as a fuzzer).
enum class CommandSource { StandardInput, InjectedOnly };

// How the list of a multi-line command ended.
enum class ListEnd {
    Done,     // the line holding DONE
    BadLine,  // a line that is not the expected numbers; reported
    Stopped,  // the command stopped reading before DONE
    Ended,    // END came instead of a list line, or no line will come: the engine ends
};

class GameController {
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
    // search it starts counts its time from then. False only after END (or
    // a list the input's end cut short), which stops the search running, a
    // normal one printing its move first.
    bool dispatchCommand(std::string line, std::int64_t arrival = steadyClockMs());

    // Upper-cases the text and queues each of its newline-separated pieces,
    // trimmed (empty pieces too), behind the lines already waiting.
    void injectCommands(std::string_view text);

    // No line follows the queued ones: once they are taken, reading ends as
    // at the end of standard input.
    void endInput();

    // Replaces the attached database by the file at path (written back first).
    void attachDatabase(const std::string& path);
    // The number of best lines every search reports from now on (the command
    // line's MULTIPV; YXNBEST changes it too).
    void setMultiPV(unsigned lines) { settings.multiPV = lines; }

private:
    // The next line, trimmed; nothing once the input has ended and every
    // queued line was taken. A request to ponder stays queued for the
    // command loop.
    std::optional<std::string> readCommand();
    // Reads the lines of a multi-line command up to the one holding DONE.
    // Each must hold `count` numbers ("x,y", or "x,y,who" for three); the
    // first that does not ends the list with "ERROR x,y or DONE expected
    // after <command>". Each list line goes to take, which returns false to
    // stop reading there. END, or the end of the input, ends the list
    // silently and the engine with it: the manager reads no answer.
    ListEnd readNumberLines(std::size_t count, std::string_view command,
                            const std::function<bool(std::span<const std::int64_t>)>& take);
    // Coordinates of a command argument on the current board; prints
    // "ERROR bad coordinates" when the argument is not a coordinate pair.
    std::optional<Coordinates> coordinatesOrError(std::string_view argument);

    // The commands, named after their words.
    void start(std::string_view argument);
    void rectStart(std::string_view argument);
    void resizeBoard(int width, int height);
    void restart();
    void begin();
    void turn(std::string_view argument);
    void play(std::string_view argument);
    void takeBack(std::string_view argument);
    void board();
    void yxBoard();
    void ponder(std::string_view argument);
    void readBlockList(bool remove);
    // The stones of BOARD and YXBOARD, each with its owner; how the list ended.
    ListEnd readStoneList();
    // SWAP2BOARD: reads the listed stones onto the board and answers what
    // the swap2 flow asks of the engine.
    void swap2Board();
    void applyInfo(std::string_view argument);
    void setDatabase();
    void queryDatabaseAll();
    // YXNBEST n: n best lines from now on; a bad count keeps the old one.
    // The search starts either way.
    void setBestCount(std::string_view argument);

    SearchEngine& engine;
    // Written back when the controller goes, at the end of the program.
    AttachedDatabase positionDatabase;
    std::shared_ptr<CommandQueue> commands;
    std::optional<InputReader> inputReader;
    Settings settings;
    Game game;
    // A command word beginning with YX was seen: the board manager speaks the
    // extended protocol (information lines name moves its way, START takes
    // two sizes, realtime lines may be shown).
    bool extendedProtocol = false;
    bool ending = false;           // END came, as a command or inside a list
    Swap2Flow swap2;               // the swap2 stage, left by the last SWAP2BOARD
    std::int64_t commandTime = 0;  // steady clock ms when the running command arrived
    SearchSession session;         // last: it works on the members above
};

}  // namespace morrow
