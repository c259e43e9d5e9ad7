/*
 * Turns the text lines of saved games into training positions. Each line is split and checked, its
 * stones are replayed on a board, and the position is either counted as left out or stored with
 * its features, result and score. One board and the previous line's stone count are carried from
 * line to line, so the lines must come in game order. The first bad line ends the reading.
 */
#include "tuner/training_set.h"

#include <memory>
#include <string_view>

#include "board/board_tables.h"
#include "board/evaluation.h"
#include "harness/number_text.h"
#include "harness/openings.h"
#include "harness/rule_names.h"

namespace morrow::tuner {

namespace {

// Empty fields are kept, so two tabs in a row still count towards the number of fields. The views
// point into the caller's line and must not outlive it.
std::vector<std::string_view> tabFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

using harness::readNumber;

// The rule field: a rule's name or INFO RULE number (the match tool writes
// the number).
std::optional<Rule> ruleOf(std::string_view field) {
    // -1 stands for a field that could not be read and falls to the default, like a number without
    // a rule here.
    switch (harness::readRule(field).value_or(-1)) {
        case 0: return Rule::Freestyle;
        case 1: return Rule::ExactFive;
        case 4: return Rule::Renju;
        case 8: return Rule::Caro;
        default: return std::nullopt;
    }
}

class LineReader {
public:
    LineReader() : pos_(std::make_unique<Position>()) { initBoardTables(); }

    // Reads one position line into the set; the reason it cannot, if any.
    std::string read(std::string_view line, TrainingSet& set) {
        const std::vector<std::string_view> fields = tabFields(line);
        if (fields.size() != 6) return "expected 6 tab-separated fields";
        const std::optional<int> size = readNumber<int>(fields[0]);
        const std::optional<harness::Opening> stones = harness::parseOpening(fields[2]);
        const std::optional<double> result = readNumber<double>(fields[5]);
        // The size is settled before fitsBoard uses it below.
        if (!size || *size < 5 || *size > kMaxBoardSize) return "a board size from 5 to 20";
        const std::optional<Rule> rule = ruleOf(fields[1]);
        if (!rule) return "a rule " + harness::ruleChoices();
        if (!stones || !harness::fitsBoard(*stones, *size)) return "stones x,y on the board, each square once";
        if (!result || !(*result == 0 || *result == 0.5 || *result == 1)) return "a result 1, 0 or 0.5";

        // Counting starts only after all checks, so a bad line leaves the set's counters as they
        // were.
        ++set.lines;
        // A line with exactly one stone more than the last continues its game: 7 after 6 does, 3
        // after 40 starts a new one. This runs before the returns below because lines left out are
        // part of the sequence too.
        if (stones->size() != previousStones_ + 1) ++set.games;
        previousStones_ = stones->size();

        Position& pos = *pos_;
        pos.rule = *rule;
        resetPosition(pos, *size);
        std::int32_t squareBonusSum = 0;
        for (std::size_t i = 0; i < stones->size(); ++i) {
            const Square sq = makeSquare((*stones)[i].x, (*stones)[i].y);
            const bool black = i % 2 == 0;
            makeMove(pos, makeMoveWord(sq, black ? Color::X : Color::O));
            // Gives featuresOf the sum it needs to split evalSum: bonuses 3, 1 and 2 in playing
            // order make 3 - 1 + 2 = 4.
            squareBonusSum += black ? pos.squareBonus[sq] : -pos.squareBonus[sq];
        }
        // Tested first, so a position that is also one to defend counts as decided only. An empty
        // string means the line was in order.
        if (quickResult(pos) != 0) {
            ++set.decided;
            return {};
        }
        if (mustDefend(pos)) {
            ++set.defending;
            return {};
        }
        // The score stays empty when its field does not read as an integer; a printed 25 becomes
        // 100.
        TrainingPosition position;
        position.features = featuresOf(pos, squareBonusSum);
        position.result = *result;
        // The printed score is the engine's value / 4.
        if (const std::optional<int> printed = readNumber<int>(fields[4])) position.score = 4.0 * *printed;
        position.game = set.games;
        set.positions.push_back(position);
        return {};
    }

private:
    std::unique_ptr<Position> pos_;
    std::size_t previousStones_ = 0;
};

}  // namespace

void readTrainingSet(std::istream& in, TrainingSet& set) {
    LineReader reader;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Skipped lines count too, so the number in an error is the line's place in the file.
        ++number;
        // Must come before the empty test, or a blank line ending in CR LF would be read as a
        // position.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::string problem = reader.read(line, set);
        if (!problem.empty()) {
            set.error = "line " + std::to_string(number) + ": " + problem;
            return;
        }
    }
}

}  // namespace morrow::tuner
