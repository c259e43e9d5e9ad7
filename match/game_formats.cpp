/*
 * Writes a finished game as text in two formats from the same GameFacts. The SGF record holds the
 * opening and the moves along with a comment on how the game ended; the PGN record holds only the
 * tags and the result, with no moves. Player names and the SGF comment are escaped on the way in,
 * while the date goes in as given apart from its separators. GameFacts points to its opening and
 * result, so both must be set and still alive.
 */
#include "match/game_formats.h"

#include <string_view>

#include "harness/rule_names.h"

namespace morrow::match {

namespace {

// The text with a backslash before each of its special characters: SGF
// text escapes ']' and the backslash, a PGN tag value '"' and the backslash.
std::string escaped(const std::string& text, std::string_view specials) {
    std::string result;
    for (const char c : text) {
        // With SGF's specials a]b becomes a\]b, so the bracket does not close the property early.
        if (specials.find(c) != std::string_view::npos) result += '\\';
        result += c;
    }
    return result;
}

std::string sgfText(const std::string& text) { return escaped(text, "]\\"); }
std::string pgnText(const std::string& text) { return escaped(text, "\"\\"); }

std::string sgfResult(const GameResult& result) {
    if (result.winner < 0) return "0";
    const std::string winner = result.winner == Black ? "B+" : "W+";
    if (result.end == GameEnd::Five) return winner;
    // T marks a win on time, F a win by any other fault of the loser.
    return winner + (result.end == GameEnd::Time ? "T" : "F");
}

std::string sgfPoint(const Point& p) {
    // Coordinates count from 0, so (7, 7) becomes "hh"; the lowercase letters cover 0 to 25.
    return {static_cast<char>('a' + p.x), static_cast<char>('a' + p.y)};
}

}  // namespace

std::string sgfGame(const GameFacts& game) {
    const GameResult& result = *game.result;
    const std::size_t openingStones = game.opening->size();
    std::string comment = std::to_string(openingStones) + (openingStones == 1 ? " opening stone; " : " opening stones; ") +
                          gameEndWord(result.end);
    if (!result.detail.empty()) comment += ": " + result.detail;
    std::string text = "(;FF[4]GM[4]CA[UTF-8]AP[morrow-match]SZ[" + std::to_string(game.size) + "]RU[" +
                       harness::ruleName(game.rule) + "]GN[game " + std::to_string(game.number) + "]DT[" + game.date +
                       "]PB[" + sgfText(game.players[Black]) + "]PW[" + sgfText(game.players[White]) + "]RE[" +
                       sgfResult(result) + "]GC[" + sgfText(comment) + "]";
    // One counter runs through both lists, so colours carry on from the opening: after three
    // opening stones the first played move has index 3 and is written as W.
    std::size_t stone = 0;
    for (const std::vector<Point>* moves : {game.opening, &result.moves})
        for (const Point& p : *moves) text += std::string(stone++ % 2 == 0 ? ";B[" : ";W[") + sgfPoint(p) + "]";
    return text + ")\n";
}

std::string pgnGame(const GameFacts& game) {
    const GameResult& result = *game.result;
    // PGN puts White's score first, so a White win is 1-0 even though Black places the first stone
    // here.
    const char* score = result.winner < 0 ? "1/2-1/2" : result.winner == White ? "1-0" : "0-1";
    std::string date = game.date;
    // PGN dates are separated by dots, so the dashes are replaced.
    for (char& c : date) c = c == '-' ? '.' : c;
    return "[Event \"morrow-match\"]\n[Site \"?\"]\n[Date \"" + date + "\"]\n[Round \"" + std::to_string(game.number) +
           "\"]\n[White \"" + pgnText(game.players[White]) + "\"]\n[Black \"" + pgnText(game.players[Black]) +
           "\"]\n[Result \"" + score + "\"]\n\n" + score + "\n\n";
}

}  // namespace morrow::match
