/*
 * Runs a game between two engines and decides how it ended. Both engines are prepared first; then
 * play alternates between askMove, which sends the position, times the answer and checks the
 * clock, and the referee board, which checks the move and looks for a five. A Fault from any step
 * goes to lose, which turns it into the result. The colour serves as index into the players,
 * clocks and statistics, and as colour + 1 it is the stone value on the board.
 */
#include "match/game.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "harness/interactive_engine.h"
#include "harness/referee_board.h"

namespace morrow::match {

namespace {

using harness::RefereeBoard;

// What an engine did that loses the game.
struct Fault {
    GameEnd end;
    std::string detail;
};

// The board that judges the game under the rule: which lines win, and
// under renju which moves of black are forbidden.
RefereeBoard refereeBoardFor(const GameSettings& settings) {
    // The rule number is cast unchanged, so RefereeRule has to use the same numbers as INFO RULE.
    return RefereeBoard(settings.size, settings.size, static_cast<harness::RefereeRule>(settings.rule));
}

// waitingFor completes the sentence of the detail, as in "no answer while thinking on its move". A
// reply of kind Line ends up as garbage, so call this only once the line has been found wrong.
Fault faultOf(const Reply& reply, const std::string& waitingFor) {
    if (reply.kind == Reply::Kind::Interrupted) return {GameEnd::Interrupted, "interrupted while " + waitingFor};
    if (reply.kind == Reply::Kind::Crash) return {GameEnd::Crash, "ended while " + waitingFor};
    if (reply.kind == Reply::Kind::Silence) return {GameEnd::Silence, "no answer while " + waitingFor};
    return {GameEnd::Garbage, "answered \"" + reply.line + "\" while " + waitingFor};
}

// Plays a single game per object, since the board, clocks and result build up during play.
// Players, opening and settings are held by reference and must outlive it.
class GameReferee {
public:
    GameReferee(const std::array<EnginePlayer*, 2>& players, const Opening& opening, const GameSettings& settings)
        : players_(players), opening_(opening), settings_(settings), board_(refereeBoardFor(settings)) {
        // Without a match clock each side holds INT_MAX ms. That is what INFO time_left then
        // sends, and it keeps the turn limit the smaller value when the deadline is worked out.
        const std::int64_t gameMs = settings.time.gameMs > 0 ? settings.time.gameMs : INT_MAX;
        timeLeftMs_ = {gameMs, gameMs};
        for (std::size_t i = 0; i < opening.size(); ++i) board_.place(opening[i].x, opening[i].y, colourOfStone(i) + 1);
    }

    GameResult play() {
        for (const Colour colour : {Black, White})
            if (std::optional<Fault> fault = prepare(*players_[colour])) return lose(colour, *fault);
        // The next stone's index equals the opening's size: after three stones it is 3, which is
        // odd, so White moves.
        Colour mover = colourOfStone(opening_.size());  // the side after the opening
        for (;;) {
            Point move;
            if (std::optional<Fault> fault = askMove(mover, move)) return lose(mover, *fault);
            // isFree also fails for a point outside the board; the size comparison only picks the
            // wording. The checks run before place, so an illegal move reaches neither the board
            // nor the move list.
            if (!board_.isFree(move.x, move.y)) {
                const bool onBoard = move.x < settings_.size && move.y < settings_.size;
                return lose(mover, {GameEnd::Illegal, "played " + formatStones({move}) +
                                                          (onBoard ? ", a square taken" : ", off the board")});
            }
            if (board_.isForbidden(move.x, move.y, mover + 1))
                return lose(mover, {GameEnd::Illegal, "played " + formatStones({move}) + ", a point forbidden to black"});
            board_.place(move.x, move.y, mover + 1);
            result_.moves.push_back(move);
            // Moves and scores grow together, one entry each. The score is fetched before anything
            // more is sent to this player, because send clears the search line.
            result_.scores.emplace_back(scoreWordOf(players_[mover]->lastSearchInformation()));
            // The five is tested before the full board, so a five made on the last free point wins
            // instead of drawing.
            if (board_.makesFive(move.x, move.y)) {
                result_.winner = mover;
                result_.end = GameEnd::Five;
                return result_;
            }
            if (board_.full()) {
                result_.end = GameEnd::FullBoard;
                return result_;
            }
            mover = mover == Black ? White : Black;
        }
    }

private:
    static Colour colourOfStone(std::size_t playIndex) { return playIndex % 2 == 0 ? Black : White; }

    GameResult lose(Colour loser, Fault fault) {
        // An interrupt is nobody's fault: the winner stays -1 and the detail stays empty.
        if (fault.end == GameEnd::Interrupted) {
            result_.end = fault.end;
            return result_;
        }
        result_.winner = loser == Black ? White : Black;
        result_.end = fault.end;
        result_.detail = std::string(loser == Black ? "black " : "white ") + fault.detail;
        // After a time or illegal-move loss the engine still answered with a proper move, so its
        // process may play on. The other three faults leave it gone, quiet or out of step with the
        // commands.
        if (fault.end == GameEnd::Crash || fault.end == GameEnd::Silence || fault.end == GameEnd::Garbage)
            players_[loser]->markBroken();
        return result_;
    }

    // START and the settings that cost the engine nothing. No answer is
    // waited for beyond START's OK.
    std::optional<Fault> prepare(EnginePlayer& player) {
        Reply started;
        if (!startGame(player, settings_.size, Clock::now() + settings_.setupTime(), started))
            return faultOf(started, "starting the game");
        if (settings_.pondering) player.send("INFO pondering 1");
        if (settings_.time.nodes != 0) player.send("INFO max_node " + std::to_string(settings_.time.nodes));
        if (settings_.time.depth != 0) player.send("INFO max_depth " + std::to_string(settings_.time.depth));
        return std::nullopt;
    }

    // Right before an engine's first move of the game, after the clock: the
    // memory limit, the rule and the threads, as a tournament manager sends
    // them. The engine's work on them is timed with the move.
    void sendGameSetup(EnginePlayer& player) {
        if (settings_.maxMemoryBytes != 0) player.send("INFO max_memory " + std::to_string(settings_.maxMemoryBytes));
        player.send("INFO rule " + std::to_string(settings_.rule));
        if (settings_.threads != 0) player.send("INFO thread_num " + std::to_string(settings_.threads));
    }

    void sendClock(EnginePlayer& player, Colour colour) {
        const TimeControl& time = settings_.time;
        player.send("INFO timeout_match " + std::to_string(time.gameMs));
        player.send("INFO timeout_turn " + std::to_string(time.moveMs));
        if (time.incrementMs != 0) player.send("INFO time_increment " + std::to_string(time.incrementMs));
        player.send("INFO time_left " + std::to_string(timeLeftMs_[colour]));
    }

    std::optional<Fault> askMove(Colour mover, Point& move) {
        EnginePlayer& player = *players_[mover];
        // A line already waiting would be taken for the answer to the coming command, so it is
        // looked for before anything is sent.
        if (std::optional<std::string> unasked = player.unaskedLine())
            return Fault{GameEnd::Garbage, "printed \"" + *unasked + "\" unasked"};
        const TimeControl& time = settings_.time;
        if (time.clocked()) sendClock(player, mover);
        const bool firstMove = !boardSent_[mover];
        if (firstMove) sendGameSetup(player);
        // The move is timed from the write of its command on.
        const auto sent = Clock::now();
        if (firstMove) {
            // Opening and played moves form one list in playing order. After a three-stone opening
            // White receives 3 stones, and Black, at its own first move, receives 4.
            std::vector<Point> stones = opening_;
            stones.insert(stones.end(), result_.moves.begin(), result_.moves.end());
            sendBoard(player, stones);
            boardSent_[mover] = true;
        } else {
            // This side has moved before, so the list is not empty, and its last entry is the
            // opponent's reply.
            const Point last = result_.moves.back();
            player.send("TURN " + std::to_string(last.x) + "," + std::to_string(last.y));
        }

        const bool matchClock = time.clocked() && time.gameMs > 0;
        const std::int64_t timeLeftMs = timeLeftMs_[mover];
        const std::int64_t lateMs = time.moveMs + settings_.toleranceMs;  // a later answer is lost on the turn limit
        // The wait reaches silenceMs beyond the time allowed, so a late move is still read and
        // lost on time with its real duration. With a turn of 1000 ms, a tolerance of 100, 600
        // left and a silence of 10000, it lasts min(1100, 600) + 10000 = 10600 ms. Without a clock
        // silenceMs alone bounds the move.
        const auto deadline = sent + milliseconds((time.clocked() ? std::min(lateMs, timeLeftMs) : 0) + settings_.silenceMs);
        const Reply reply = player.readReply(deadline);
        const std::int64_t tookMs = std::chrono::duration_cast<milliseconds>(Clock::now() - sent).count();
        if (reply.kind != Reply::Kind::Line || !harness::isMoveLine(reply.line, &move.x, &move.y))
            return faultOf(reply, "thinking on its move");

        // Counted before the time checks, so a move that loses on time is in these totals although
        // it does not enter the move list.
        result_.thinkingMs[mover] += tookMs;
        ++result_.moveCounts[mover];
        if (!time.clocked()) return std::nullopt;
        // The margin ignores the tolerance and can be negative: 1050 ms on a 1000 ms turn gives
        // -50 and is still in time at a tolerance of 100.
        result_.closestTurnMarginMs = std::min<std::int64_t>(result_.closestTurnMarginMs, time.moveMs - tookMs);
        if (tookMs > lateMs)
            return Fault{GameEnd::Time, "moved after " + std::to_string(tookMs) + " ms with a turn limit of " +
                                            std::to_string(time.moveMs) + " ms (tolerance " +
                                            std::to_string(settings_.toleranceMs) + " ms)"};
        if (!matchClock) return std::nullopt;
        // The match clock has no tolerance: a side whose time is used up by
        // any amount has lost.
        result_.closestClockMarginMs = std::min(result_.closestClockMarginMs, timeLeftMs - tookMs);
        if (tookMs > timeLeftMs)
            return Fault{GameEnd::Time, "moved after " + std::to_string(tookMs) + " ms with " + std::to_string(timeLeftMs) +
                                            " ms left on its match clock"};
        // The increment is added only after the move was found in time, so it cannot rescue a late
        // one: 600 left, 550 taken and an increment of 100 leave 150.
        timeLeftMs_[mover] = timeLeftMs - tookMs + time.incrementMs;
        return std::nullopt;
    }

    const std::array<EnginePlayer*, 2>& players_;
    const Opening& opening_;
    const GameSettings& settings_;
    RefereeBoard board_;
    GameResult result_;
    // Set per colour once it has had its BOARD; from then on it gets TURN.
    std::array<bool, 2> boardSent_{};
    std::array<std::int64_t, 2> timeLeftMs_{};
};

}  // namespace

const char* gameEndWord(GameEnd end) {
    switch (end) {
        case GameEnd::Five: return "five";
        case GameEnd::FullBoard: return "full";
        case GameEnd::Time: return "time";
        case GameEnd::Illegal: return "illegal";
        case GameEnd::Crash: return "crash";
        case GameEnd::Silence: return "silence";
        case GameEnd::Garbage: return "garbage";
        case GameEnd::Interrupted: return "interrupted";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

GameResult playGame(const std::array<EnginePlayer*, 2>& players, const Opening& opening, const GameSettings& settings) {
    return GameReferee(players, opening, settings).play();
}

}  // namespace morrow::match
