/*
 * Turns search results into the text sent to the manager and settles which square the engine
 * really answers with. formatSearchInfo builds the information line out of the value, node count
 * and move formatters, which depend on their arguments alone. moodLine is the one function that
 * keeps state, in a ScoreTrend its caller owns, so it must see each chosen score once and in game
 * order. replySquare has to run before the engine's stone is placed, since it accepts only an
 * empty square.
 */
#include "protocol/search_report.h"

#include <algorithm>
#include <cstdlib>

namespace morrow {

namespace {

// One below the bound, so that the strict comparisons take in kValueProven itself: 31744 prints as
// a mate, 31743 as 7935.
constexpr Value kMateShownAbove = kValueProven - 1;  // 31743

void appendNumber(std::string& text, std::int64_t n) { text += std::to_string(n); }

}  // namespace

std::string formatValue(Value v) {
    if (v > kMateShownAbove) return "+M" + std::to_string(kValueWin - v);
    // The clamp keeps a score below -kValueWin from printing a negative distance.
    if (v < -kMateShownAbove) return "-M" + std::to_string(std::max(v + kValueWin, 0));
    // Division truncates toward zero, so -3 to 3 all show as 0.
    return std::to_string(v / 4);
}

std::string formatPvMove(const Position& pos, Move move, bool extendedProtocol) {
    const int x = squareX(moveSquare(move));
    const int y = squareY(moveSquare(move));
    if (x == 31 || y == 31) return {};
    std::string text;
    if (extendedProtocol) {
        text += static_cast<char>('a' + y);
        // On a board 15 wide, x 0 gives 15 and x 14 gives 1.
        appendNumber(text, static_cast<std::int64_t>(pos.width) - x);
        return text;
    }
    static constexpr char kColorChar[4] = {' ', 'X', 'O', '.'};
    text += kColorChar[static_cast<int>(moveColor(move))];
    text += static_cast<char>('a' + x);
    appendNumber(text, y);
    return text;
}

std::string formatNodeCount(std::uint64_t nodes) {
    // The bounds are strict: 10000000 still prints as 10000k, and 10000001 as 10M.
    if (nodes > 10'000'000'000u) return std::to_string(nodes / 1'000'000'000u) + "G";
    if (nodes > 10'000'000u) return std::to_string(nodes / 1'000'000u) + "M";
    if (nodes < 10'001u) return std::to_string(nodes);
    return std::to_string(nodes / 1000u) + "k";
}

std::string formatSearchInfo(const Position& pos, const SearchReport& report, bool extendedProtocol) {
    const bool multiLine = report.lines.size() != 1;
    // The clock cannot run backwards, but a zero divisor must never be possible.
    const std::int64_t elapsed = std::max<std::int64_t>(report.elapsedMs, 1);
    std::string text;
    bool first = true;
    for (std::size_t i = 0; i < report.lines.size(); ++i) {
        const RootMove& line = report.lines[i];
        const bool updated = static_cast<std::int64_t>(i) <= report.lineIndex;
        // At depth 1 there is no earlier iteration whose depth and score could stand in.
        if (report.depth == 1 && !updated) continue;
        if (!first) text += "\nMESSAGE ";
        first = false;

        text += "depth ";
        appendNumber(text, updated ? report.depth : report.depth - 1);
        text += '-';
        appendNumber(text, report.selectiveDepth);
        if (multiLine) {
            text += " multipv ";
            appendNumber(text, static_cast<std::int64_t>(i) + 1);
        }
        text += " ev ";
        text += formatValue(updated ? line.score : line.previousScore);
        // Alpha and beta are compared with the score of the line at lineIndex only; the other
        // entries carry no bound mark.
        if (static_cast<std::int64_t>(i) == report.lineIndex) {
            if (line.score >= report.beta)
                text += " lowerbound";
            else if (line.score <= report.alpha)
                text += " upperbound";
        }
        text += " n ";
        text += formatNodeCount(report.nodes);
        text += " n/ms ";
        // Uses the raised time, while tm prints the measured one: 500 nodes in 0 ms show as n/ms
        // 500 tm 0.
        appendNumber(text, static_cast<std::int64_t>(report.nodes / static_cast<std::uint64_t>(elapsed)));
        text += " tm ";
        appendNumber(text, report.elapsedMs);
        text += " pv";
        for (const Move move : line.pv) {
            text += ' ';
            if ((move & kPlainMoveMask) == 0)
                text += "(none)";
            else if ((move & kPlainMoveMask) == kPassMove)
                text += "(0000)";
            else
                text += formatPvMove(pos, move, extendedProtocol);
        }
    }
    return text;
}

std::string moodLine(ScoreTrend& trend, Value chosen) {
    trend.highestValue = std::max(trend.highestValue, chosen);
    // Needs more than 31744, while the branch below needs 31743 or less, so a score of exactly
    // 31744 neither sets the flag nor ends the win.
    if (!trend.winAnnounced && trend.highestValue > kValueProven) trend.winAnnounced = true;

    if (trend.winAnnounced && chosen <= kMateShownAbove) {
        // The forced win is gone: lost outright, or merely no longer won.
        std::string line = chosen < -kValueProven ? "MESSAGE :-O " : "MESSAGE :-{ ";
        line += formatValue(trend.highestValue) + " -> " + formatValue(chosen);
        // The peak starts over, so the lost win is not reported again on the next move.
        trend = ScoreTrend{false, -kValueInfinite, chosen};
        return line;
    }
    std::string line;
    // A sudden drop between two moves: 120 then -60 prints 30 -> -15.
    if (trend.previousMoveValue > 100 && chosen < -50) {
        line = "MESSAGE :-[ " + formatValue(trend.previousMoveValue) + " -> " + formatValue(chosen);
        trend.highestValue = -kValueInfinite;
    } else if (trend.highestValue > 150 && chosen < 0 && trend.highestValue - chosen > 300) {
        // A slide over several moves: after 200 and 80, a score of -101 lies 301 below the peak
        // and prints 50 -> -25.
        line = "MESSAGE :-/ " + formatValue(trend.highestValue) + " -> " + formatValue(chosen);
        trend.highestValue = -kValueInfinite;
    }
    trend.previousMoveValue = chosen;
    return line;
}

Square replySquare(const Position& game, Move chosen) {
    const Square sq = moveSquare(chosen);
    // The board test comes first, so that cellAt is not asked about a square outside the board.
    if (isOnBoard(game, sq) && cellAt(game, sq) == 0) return sq;
    const int centreX = static_cast<int>(game.width) / 2;
    const int centreY = static_cast<int>(game.height) / 2;
    Square best = sq;
    int bestDistance = kGridStride;
    for (int x = 0; x < static_cast<int>(game.width); ++x) {
        for (int y = 0; y < static_cast<int>(game.height); ++y) {
            const int distance = std::max(std::abs(x - centreX), std::abs(y - centreY));
            // Strictly nearer, so ties keep the lowest x, then the lowest y: on an empty 15x15
            // board but for a stone at 7,7, the answer is 6,6.
            if (distance < bestDistance && cellAt(game, makeSquare(x, y)) == 0) {
                best = makeSquare(x, y);
                bestDistance = distance;
            }
        }
    }
    return best;
}

}  // namespace morrow
