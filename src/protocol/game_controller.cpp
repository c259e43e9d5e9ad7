#include "protocol/game_controller.h"

#include "engine/time_manager.h"
#include "engine/transposition_table.h"
#include "protocol/command_table.h"
#include "protocol/identification.h"
#include "protocol/info_command.h"
#include "protocol/output.h"

namespace morrow {

GameController::GameController(int size, std::string_view params)
    : position(std::make_unique<Position>()),
      commands(std::make_shared<CommandQueue>()),
      inputReader(commands),
      boardWidth(size),
      boardHeight(size) {
    resetPosition(*position, size);
    applyTuningText(settings.tuning, params);
}

GameController::~GameController() = default;

void GameController::commandLoop() {
    for (;;) {
        // Input that ends without END ends the engine as END would.
        std::string line = readCommand().value_or("END");
        if (!dispatchCommand(std::move(line))) return;
    }
}

std::optional<std::string> GameController::readCommand() {
    std::optional<std::string> line = commands->pop();
    if (line) *line = std::string(trimWhitespace(*line));
    return line;
}

void GameController::injectCommands(std::string_view text) {
    std::string upper(text);
    upperCaseAscii(upper);
    std::string_view rest = upper;
    for (;;) {
        const std::size_t newline = rest.find('\n');
        commands->push(std::string(trimWhitespace(rest.substr(0, newline))));
        if (newline == std::string_view::npos) return;
        rest.remove_prefix(newline + 1);
    }
}

namespace {

// Commands executed while a normal search runs; every other line is refused.
bool allowedWhileThinking(Command command) {
    return command == Command::End || command == Command::Ponder || command == Command::YxQueryDatabaseAll ||
           command == Command::YxStop;
}

}  // namespace

bool GameController::dispatchCommand(std::string line) {
    // A search this command starts counts its time from here: the manager's
    // clock runs from the moment it sent the line, and ending a ponder
    // search first belongs to the turn.
    commandTime = steadyClockMs();
    upperCaseAscii(line);
    const CommandLine input = lookupCommand(line);

    if (searching.load() && !pondering.load() && !allowedWhileThinking(input.command)) {
        sendLine("MESSAGE : BAD COMMAND ", line, " IN SEARCH MODE");
        return true;
    }

    if (pondering.load() && ponderMove != kNoMove) {
        if (input.command == Command::Turn) {
            // The reply the ponder search was started for: let it go on as
            // the search of this turn. A bad argument is reported once, by
            // the TURN handler below.
            const std::optional<Coordinates> reply = parseCoordinates(input.argument, boardWidth, boardHeight);
            const Square predicted = moveSquare(ponderMove);
            if (reply && makeSquare(reply->x, reply->y) == predicted) {
                // The controller stops pondering before the search may end,
                // so that the search reports its move as a normal one.
                ponderMove = kNoMove;
                pondering.store(false);
                clearSearchPonderFlag();
                return true;
            }
            takeBack(squareX(predicted), squareY(predicted), kColorBitsO);
            endPonderSearch();
        } else if (input.command == Command::Info) {
            applyInfo(input.argument);
            return true;
        } else {
            endPonderSearch();
        }
    }

    if (input.word.starts_with("YX")) position->extendedProtocol = 1;

    switch (input.command) {
        case Command::About: sendLine(aboutLine()); break;
        case Command::Begin: begin(); break;
        case Command::End:
            waitForSearch();
            clearSearchPonderFlag();
            return false;
        case Command::Turn: turn(input.argument); break;
        case Command::Takeback: takeBackCommand(input.argument); break;
        case Command::Board: board(); break;
        case Command::Play: play(input.argument); break;
        case Command::Start: start(input.argument); break;
        case Command::RectStart: rectStart(input.argument); break;
        case Command::Restart: restart(); break;
        case Command::Info: applyInfo(input.argument); break;
        case Command::Ponder:
            waitForSearch();
            ponder(input.argument);
            break;
        case Command::YxBlock: readBlockList(false); break;
        case Command::YxBlockUndo: readBlockList(true); break;
        case Command::YxBlockReset: blockList.clear(); break;
        case Command::YxBoard: yxBoard(); break;
        case Command::YxHashClear:
            // A ponder search was just told to stop; it must be gone before
            // the table is wiped under it.
            waitForSearch();
            transpositionTable.clear();
            break;
        case Command::YxStop: stopSearch(); break;
        case Command::Eval:
        case Command::Params:
        case Command::YxSwap2Step2: break;
        case Command::YxNBest: setBestCount(input.argument); break;
        case Command::YxShowForbid: showForbidden(); break;
        case Command::YxShowInfo: showInfo(); break;
        case Command::Swap2Board: swap2Board(); break;
        // The position database comes with its own commands' work.
        case Command::YxQueryDatabaseAll:
        case Command::YxSetDatabase: break;
        case Command::Unknown: sendLine("UNKNOWN ", line); break;
    }
    return true;
}

void GameController::applyInfo(std::string_view argument) {
    const std::optional<InfoSetting> info = readInfo(argument);
    if (!info) return;
    switch (info->key) {
        case InfoKey::MaxMemory:
            if (info->number >= 1) resizeHashTable(static_cast<std::uint64_t>(info->number));
            break;
        case InfoKey::HashSize: {
            const std::uint64_t bytes = hashSizeBudgetBytes(info->number);
            resizeHashTable(bytes);
            sendLine("MESSAGE INFO HASH_SIZE ", bytes);
            break;
        }
        case InfoKey::CautionFactor: rebuildSearchTables(cautionFactorFor(info->number)); break;
        case InfoKey::ThreadNum: rebuildSearchThreads(); break;
        default: applyToSettings(settings, *info); break;
    }
}

}  // namespace morrow
