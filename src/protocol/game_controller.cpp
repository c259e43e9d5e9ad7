#include "protocol/game_controller.h"

#include "engine/memory_budget.h"
#include "protocol/command_table.h"
#include "protocol/identification.h"
#include "protocol/info_command.h"
#include "protocol/output.h"

namespace morrow {

GameController::GameController(SearchEngine& searchEngine, int size, std::string_view params, CommandSource source)
    : engine(searchEngine),
      position(std::make_unique<Position>()),
      commands(std::make_shared<CommandQueue>()),
      boardWidth(size),
      boardHeight(size) {
    if (source == CommandSource::StandardInput) inputReader.emplace(commands);
    resetPosition(*position, size);
    applyTuningText(settings.tuning, params);
    engine.setMemoryUse(MemoryUse::GamePosition, sizeof(Position));
}

GameController::~GameController() = default;

void GameController::commandLoop() {
    for (;;) {
        std::optional<QueuedCommand> next = commands->popCommand();
        if (next && next->ponderOn) {
            // Asked for by the search that just ended, which may still be
            // finishing; the ponder search's clock starts with the request.
            commandTime = next->arrival;
            waitForSearch();
            startPonderSearch(*next->ponderOn);
            continue;
        }
        // Input that ends without END ends the engine as END would.
        std::string line = next ? std::string(trimWhitespace(next->line)) : "END";
        if (!dispatchCommand(std::move(line), next ? next->arrival : steadyClockMs())) return;
    }
}

std::optional<std::string> GameController::readCommand() {
    std::optional<std::string> line = commands->pop();
    if (line) *line = std::string(trimWhitespace(*line));
    return line;
}

ListEnd GameController::readNumberLines(std::size_t count, std::string_view command,
                                        const std::function<bool(std::span<const std::int64_t>)>& take) {
    while (const std::optional<std::string> line = readCommand()) {
        if (endsList(*line)) return ListEnd::Done;
        const std::vector<std::int64_t> numbers = parseNumberList(*line, ",");
        if (numbers.size() != count) {
            sendLine("ERROR ", count == 3 ? "x,y,who" : "x,y", " or DONE expected after ", command);
            return ListEnd::BadLine;
        }
        if (!take(numbers)) return ListEnd::Stopped;
    }
    return ListEnd::InputEnded;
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

void GameController::endInput() { commands->close(); }

namespace {

// Commands executed while a normal search runs; every other line is refused.
bool allowedWhileThinking(Command command) {
    return command == Command::End || command == Command::Ponder || command == Command::YxQueryDatabaseAll ||
           command == Command::YxStop;
}

}  // namespace

bool GameController::dispatchCommand(std::string line, std::int64_t arrival) {
    // A search this command starts counts its time from the line's arrival:
    // the manager's clock runs from the moment it sent the line, and
    // whatever ran before it (a table sized, a ponder search ended) belongs
    // to the turn.
    commandTime = arrival;
    upperCaseAscii(line);
    const CommandLine input = lookupCommand(line);

    const bool pondering = ponderSearchRuns();
    if (searching.load() && !pondering && !allowedWhileThinking(input.command)) {
        sendLine("MESSAGE : BAD COMMAND ", line, " IN SEARCH MODE");
        return true;
    }

    if (pondering) {
        if (input.command == Command::Turn) {
            // The reply the ponder search was started for: let it go on as
            // the search of this turn. A bad argument is reported once, by
            // the TURN handler below.
            const std::optional<Coordinates> reply = parseCoordinates(input.argument, boardWidth, boardHeight);
            if (reply && makeSquare(reply->x, reply->y) == moveSquare(predictedReply)) {
                confirmPonderSearch();
                return true;
            }
            endPonderSearch();
        } else if (input.command == Command::Info) {
            applyInfo(input.argument);
            return true;
        } else {
            endPonderSearch();
        }
    }

    if (input.word.starts_with("YX")) extendedProtocol = true;

    switch (input.command) {
        case Command::About: sendLine(aboutLine()); break;
        case Command::Begin: begin(); break;
        case Command::End:
            // A search bounded by the clock ends soon by itself; one bounded
            // only by depth or nodes could run for many minutes after the
            // manager has let the engine go, so it is stopped and its move
            // printed now.
            if (searching.load() && !searchUnderClock) stopSearch();
            waitForSearch();
            engine.abandonTableResize();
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
            engine.clearTable();
            break;
        case Command::YxStop: stopSearch(); break;
        case Command::Eval:
        case Command::Params:
        case Command::YxSwap2Step2: break;
        case Command::YxNBest: setBestCount(input.argument); break;
        case Command::YxShowForbid: showForbidden(); break;
        case Command::YxShowInfo: showInfo(); break;
        case Command::Swap2Board: swap2Board(); break;
        case Command::YxQueryDatabaseAll: queryDatabaseAll(); break;
        case Command::YxSetDatabase: setDatabase(); break;
        case Command::Unknown: sendLine("UNKNOWN ", line); break;
    }
    return true;
}

void GameController::applyInfo(std::string_view argument) {
    const std::optional<InfoSetting> info = readInfo(argument);
    if (!info) return;
    switch (info->key) {
        case InfoKey::MaxMemory:
            if (info->number >= 1) limitMemory(static_cast<std::uint64_t>(info->number));
            break;
        case InfoKey::HashSize: resizeHashTableOnRequest(hashSizeBudgetBytes(info->number)); break;
        case InfoKey::Rule: {
            const RuleRequest request = ruleFromInfo(info->number);
            if (!request.unsupported.empty())
                sendLine("MESSAGE ", request.unsupported, " is not supported; playing exact five instead");
            playRule(request.rule);
            break;
        }
        case InfoKey::CautionFactor: rebuildSearchTables(cautionFactorFor(info->number)); break;
        case InfoKey::ThreadNum: rebuildSearchThreads(info->number); break;
        case InfoKey::UseDatabase:
            applyToSettings(settings, *info);
            positionDatabase.setInUse(settings.useDatabase);
            break;
        default: applyToSettings(settings, *info); break;
    }
}

}  // namespace morrow
