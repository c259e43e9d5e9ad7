#include "protocol/game_controller.h"

#include <algorithm>
#include <vector>

#include "engine/memory_budget.h"
#include "protocol/command_table.h"
#include "protocol/database_commands.h"
#include "protocol/identification.h"
#include "protocol/info_command.h"
#include "protocol/information_commands.h"
#include "protocol/output.h"

namespace morrow {

namespace {

bool isBoardSize(std::int64_t n) { return n >= kMinBoardSize && n <= kMaxBoardSize; }

// Commands executed while a normal search runs; every other line is refused.
bool allowedWhileThinking(Command command) {
    return command == Command::End || command == Command::Ponder || command == Command::YxQueryDatabaseAll ||
           command == Command::YxStop;
}

}  // namespace

GameController::GameController(SearchEngine& searchEngine, int size, std::string_view params, CommandSource source)
    : engine(searchEngine),
      commands(std::make_shared<CommandQueue>()),
      game(size),
      session(searchEngine, game, settings, positionDatabase, *commands) {
    // The command loop may be busy with a search when the manager lets the
    // engine go (a swap2 decision runs on it): the reader stops that search.
    commands->setEndOfInputAction([&stopped = engine] { stopped.stop(); });
    if (source == CommandSource::StandardInput) inputReader.emplace(commands);
    applyTuningText(settings.tuning, params);
    engine.setMemoryUse(MemoryUse::GamePosition, sizeof(Position));
}

// The reader may outlive the controller, blocked on its input.
GameController::~GameController() { commands->setEndOfInputAction({}); }

void GameController::commandLoop() {
    for (;;) {
        std::optional<QueuedCommand> next = commands->popCommand();
        if (next && next->ponderOn) {
            // A line queued before the request began another search (PONDER
            // does, after waiting for this one): the request is out of date,
            // and the search running may be a ponder search, which would
            // never end by itself.
            if (next->askingSearch != session.lastSearch()) continue;
            // Asked for by the search that just ended, which may still be
            // finishing; the ponder search's clock starts with the request.
            commandTime = next->arrival;
            session.wait();
            session.startPonder(*next->ponderOn, commandTime, extendedProtocol);
            continue;
        }
        // Input that ends without END ends the engine as END would.
        std::string line = next ? std::string(trimWhitespace(next->line)) : "END";
        if (!dispatchCommand(std::move(line), next ? next->arrival : steadyClockMs())) return;
    }
}

bool GameController::dispatchCommand(std::string line, std::int64_t arrival) {
    // A search this command starts counts its time from the line's arrival:
    // the manager's clock runs from the moment it sent the line, and
    // whatever ran before it (a table sized, a ponder search ended) belongs
    // to the turn.
    commandTime = arrival;
    upperCaseAscii(line);
    const CommandLine input = lookupCommand(line);

    const bool pondering = session.pondering();
    if (session.searching() && !pondering && !allowedWhileThinking(input.command)) {
        sendLine("MESSAGE : BAD COMMAND ", line, " IN SEARCH MODE");
        return true;
    }

    if (pondering) {
        if (input.command == Command::Turn) {
            // The reply the ponder search was started for: let it go on as
            // the search of this turn. A bad argument is reported once, by
            // the TURN handler below.
            const std::optional<Coordinates> reply = parseCoordinates(input.argument, game.width(), game.height());
            if (reply && session.confirmPonder(makeSquare(reply->x, reply->y))) return true;
            session.endPonder();
        } else if (input.command == Command::Info) {
            applyInfo(input.argument);
            return true;
        } else if (input.command != Command::End) {
            // END ends the ponder search with the process; the changes it
            // deferred are not made.
            session.endPonder();
        }
    }

    if (input.word.starts_with("YX")) extendedProtocol = true;

    switch (input.command) {
        case Command::About: sendLine(aboutLine(game.position().rule, engine.evaluationUse())); break;
        case Command::Begin: begin(); break;
        case Command::End: ending = true; break;
        case Command::Turn: turn(input.argument); break;
        case Command::Takeback: takeBack(input.argument); break;
        case Command::Board: board(); break;
        case Command::Play: play(input.argument); break;
        case Command::Start: start(input.argument); break;
        case Command::RectStart: rectStart(input.argument); break;
        case Command::Restart: restart(); break;
        case Command::Info: applyInfo(input.argument); break;
        case Command::Ponder:
            session.wait();
            ponder(input.argument);
            break;
        case Command::YxBlock: readBlockList(false); break;
        case Command::YxBlockUndo: readBlockList(true); break;
        case Command::YxBlockReset: game.clearBlocks(); break;
        case Command::YxBoard: yxBoard(); break;
        case Command::YxHashClear:
            // A ponder search was just told to stop; it must be gone before
            // the table is wiped under it.
            session.wait();
            engine.clearTable();
            break;
        case Command::YxStop: session.stop(); break;
        case Command::Eval:
        case Command::Params:
        case Command::YxSwap2Step2: break;
        case Command::YxNBest: setBestCount(input.argument); break;
        case Command::YxShowForbid: sendLine(forbiddenPointsLine(game.position())); break;
        case Command::YxShowInfo: sendEngineInfo(engine.evaluationUse()); break;
        case Command::Swap2Board: swap2Board(); break;
        case Command::YxQueryDatabaseAll: queryDatabaseAll(); break;
        case Command::YxSetDatabase: setDatabase(); break;
        case Command::Unknown: sendLine("UNKNOWN ", line); break;
    }
    if (!ending) return true;
    session.end();
    return false;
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
        if (lookupCommand(*line).command == Command::End) break;
        const std::vector<std::int64_t> numbers = parseNumberList(*line, ",");
        if (numbers.size() != count) {
            sendLine("ERROR ", count == 3 ? "x,y,who" : "x,y", " or DONE expected after ", command);
            return ListEnd::BadLine;
        }
        if (!take(numbers)) return ListEnd::Stopped;
    }
    ending = true;
    return ListEnd::Ended;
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

std::optional<Coordinates> GameController::coordinatesOrError(std::string_view argument) {
    const std::optional<Coordinates> coordinates = parseCoordinates(argument, game.width(), game.height());
    if (!coordinates) sendLine("ERROR bad coordinates");
    return coordinates;
}

void GameController::start(std::string_view argument) {
    const std::vector<std::int64_t> sizes = parseNumberList(argument, extendedProtocol ? " ," : ",");
    if (sizes.size() == 1 && isBoardSize(sizes[0])) {
        resizeBoard(static_cast<int>(sizes[0]), static_cast<int>(sizes[0]));
    } else if (extendedProtocol && sizes.size() == 2 && isBoardSize(sizes[0]) && isBoardSize(sizes[1])) {
        // "START height width": the second number is the width.
        resizeBoard(static_cast<int>(sizes[1]), static_cast<int>(sizes[0]));
    } else {
        sendLine("ERROR size of the board");
    }
    session.resetScoreTrend();
}

void GameController::rectStart(std::string_view argument) {
    const std::vector<std::int64_t> sizes = parseNumberList(argument, ",");
    if (sizes.size() == 2 && isBoardSize(sizes[0]) && isBoardSize(sizes[1])) {
        resizeBoard(static_cast<int>(sizes[0]), static_cast<int>(sizes[1]));
    } else {
        sendLine("ERROR size of the board");
    }
    session.resetScoreTrend();
}

void GameController::resizeBoard(int width, int height) {
    game.resize(width, height);
    sendLine("OK");
}

void GameController::restart() {
    game.restart();
    session.resetScoreTrend();
    sendLine("OK");
}

void GameController::begin() {
    game.setBlack(kColorBitsX);
    session.resetScoreTrend();
    session.start(commandTime, extendedProtocol);
}

void GameController::turn(std::string_view argument) {
    if (const std::optional<Coordinates> move = coordinatesOrError(argument)) game.putOpponentStone(move->x, move->y);
    session.start(commandTime, extendedProtocol);
}

void GameController::play(std::string_view argument) {
    if (const std::optional<Coordinates> move = coordinatesOrError(argument)) game.putOwnStone(move->x, move->y);
}

void GameController::takeBack(std::string_view argument) {
    if (const std::optional<Coordinates> move = coordinatesOrError(argument))
        game.takeBack(move->x, move->y, kColorBitsX);
}

void GameController::board() {
    // A position cut short is not searched: the engine is ending.
    if (readStoneList() == ListEnd::Ended) return;
    session.resetScoreTrend();
    session.start(commandTime, extendedProtocol);
}

void GameController::yxBoard() {
    readStoneList();
    session.resetScoreTrend();
    game.widenNearMask();
}

void GameController::ponder(std::string_view argument) {
    if (const std::optional<Coordinates> reply = coordinatesOrError(argument))
        session.startPonder(makeSquare(reply->x, reply->y), commandTime, extendedProtocol);
}

ListEnd GameController::readStoneList() {
    bool anyStone = false;
    const ListEnd end = readNumberLines(3, "BOARD", [&](std::span<const std::int64_t> stone) {
        const std::int64_t who = stone[2];
        if (who != 1 && who != 2) return false;  // the rest stays queued as commands
        const Move colorBits = who == 1 ? kColorBitsX : kColorBitsO;
        if (!anyStone) game.setBlack(colorBits);
        anyStone = true;
        game.putStone(stone[0], stone[1], colorBits);
        return true;
    });
    if (end == ListEnd::Done && !anyStone) {
        game.setBlack(kColorBitsX);
        game.markSetUp();
    }
    if (end == ListEnd::BadLine) game.markSetUp();
    return end;
}

void GameController::readBlockList(bool remove) {
    readNumberLines(2, "YXBLOCK", [&](std::span<const std::int64_t> pair) {
        // A pair outside the 32 x 32 grid names no square; its x * 32 + y
        // would alias another square, so it is left out.
        const std::int64_t x = pair[0];
        const std::int64_t y = pair[1];
        if (x < 0 || x >= kGridStride || y < 0 || y >= kGridStride) return true;
        const Move square = static_cast<Move>(makeSquare(static_cast<int>(x), static_cast<int>(y)));
        if (remove) {
            game.unblock(square);
        } else {
            game.block(square);
        }
        return true;
    });
}

// The opponent's stones come first, third and fifth: the first listed stone
// makes the opponent black, and an empty list (the engine is to open)
// makes the engine black.
void GameController::swap2Board() {
    int stonesRead = 0;
    const ListEnd end = readNumberLines(2, "SWAP2BOARD", [&](std::span<const std::int64_t> stone) {
        if (stonesRead == 0) game.setBlack(kColorBitsO);
        ++stonesRead;
        if (game.position().stoneCount % 2 == 1) {
            game.putOwnStone(stone[0], stone[1]);
        } else {
            game.putOpponentStone(stone[0], stone[1]);
        }
        return true;
    });
    if (end == ListEnd::Done && stonesRead == 0) game.setBlack(kColorBitsX);
    if (end == ListEnd::BadLine || (end == ListEnd::Done && stonesRead == 0)) game.markSetUp();
    const Swap2Request request = swap2.afterBoard(end == ListEnd::Done, stonesRead);
    session.resetScoreTrend();
    if (request == Swap2Request::Open) sendLine(Swap2Flow::proposedOpening(game.width(), game.height()));
    if (request != Swap2Request::DecideOnThree && request != Swap2Request::DecideOnFive) return;
    const Swap2Decision decision = Swap2Flow::decide(engine, game.position(), settings, request, commandTime,
                                                     [this] { return commands->inputEnded(); });
    if (decision.swap) {
        sendLine("SWAP");
        return;
    }
    const Square sq = moveSquare(decision.move);
    game.putOwnStone(squareX(sq), squareY(sq));
    sendLine(squareX(sq), ",", squareY(sq));
}

void GameController::applyInfo(std::string_view argument) {
    const std::optional<InfoSetting> info = readInfo(argument);
    if (!info) return;
    switch (info->key) {
        case InfoKey::MaxMemory:
            if (info->number >= 1) session.limitMemory(static_cast<std::uint64_t>(info->number));
            break;
        case InfoKey::HashSize: session.resizeTable(hashSizeBudgetBytes(info->number)); break;
        case InfoKey::Rule: session.playRule(ruleFromInfo(info->number)); break;
        case InfoKey::CautionFactor: session.setCaution(cautionFactorFor(info->number)); break;
        case InfoKey::ThreadNum: session.setThreads(info->number); break;
        case InfoKey::UseDatabase:
            applyToSettings(settings, *info);
            positionDatabase.setInUse(settings.useDatabase);
            break;
        default: applyToSettings(settings, *info); break;
    }
}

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
    if (end == ListEnd::Done) answerDatabaseQuery(positionDatabase, game, queryMoves);
}

void GameController::setBestCount(std::string_view argument) {
    const std::vector<std::int64_t> numbers = parseNumberList(argument, ",");
    // A count beyond 32 bits saturates: its low bits could be 0, and a search
    // of no lines never scores a move.
    if (numbers.size() == 1 && numbers.front() > 0)
        settings.multiPV = static_cast<std::uint32_t>(std::min<std::int64_t>(numbers.front(), UINT32_MAX));
    else
        sendLine("ERROR bad PV count");
    session.start(commandTime, extendedProtocol);
}

}  // namespace morrow
