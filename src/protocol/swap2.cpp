// SWAP2BOARD: reading the stones the manager shows, the swap2 stage, the
// proposed opening and the decisions on three and five stones.
#include "protocol/swap2.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "database/root_move_filter.h"
#include "protocol/random_generator.h"

namespace morrow {

namespace {

// A decision on three stones swaps when the line looks worse than this for
// the engine; on five stones unless it looks at least this good.
constexpr Value kSwapBelowOnThree = -200;
constexpr Value kSwapBelowOnFive = 61;
// The lines are judged four moves on after three stones, six after five.
constexpr int kPliesOnThree = 4;
constexpr int kPliesOnFive = 6;

// Keeps the result of a line's search, which runs with nobody else told.
class ResultKeeper final : public SearchListener {
public:
    void iterationFinished(const SearchReport&) override {}
    void searchFinished(const SearchResult& searched) override { result = searched; }
    SearchResult result;
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<Coordinates> openingStones(std::string_view text, int width, int height) {
    std::vector<Coordinates> stones;
    std::size_t at = 0;
    while (at < text.size() && isLetter(text[at])) {
        const int row = (text[at] | 0x20) - 'a';
        ++at;
        int number = 0;
        for (int digits = 0; digits < 2 && at < text.size() && isDigit(text[at]); ++digits, ++at)
            number = number * 10 + (text[at] - '0');
        if (row >= height || number > width) break;
        stones.push_back({width - number, row});
    }
    return stones;
}

std::int32_t decisionShareMs(const Settings& settings, int plies) { return settings.turnTime / (plies + 1); }

SearchLimits decisionLimits(const Settings& settings, int plies, std::int64_t arrival) {
    SearchLimits limits;
    limits.startTime = arrival;
    limits.turnTime = std::max(decisionShareMs(settings, plies) - kClockMarginMs, 0);
    const bool matchClock = settings.matchTime != 0 || settings.timeLeft != 0;
    limits.timeLeft = matchClock ? std::max(settings.timeLeft - kClockMarginMs, 0) : limits.turnTime;
    return limits;
}

LineVerdict evaluateLine(SearchEngine& engine, const Position& game, const SearchLimits& limits, std::int32_t shareMs,
                         int plies, const DecisionCut& cut) {
    const OwnedPosition line = newOwnedPosition(static_cast<int>(game.width), static_cast<int>(game.height));
    copyPosition(*line, game);
    widenNearMaskToStones(*line);
    // Mirror images of a move count once, as in the game's own searches.
    const RootMoveFilter symmetries = rootMoveFilter(nullptr);

    LineVerdict verdict{0, kNoMove};
    ResultKeeper kept;
    for (int ply = 0;; ++ply) {
        SearchLimits lineLimits = limits;
        lineLimits.startTime = limits.startTime + std::int64_t{ply} * shareMs;
        engine.beginSearch(*line, lineLimits, &kept, symmetries);
        // A stop raised before the search began was cleared by it.
        if (cut()) engine.stop();
        engine.waitForSearch();
        const SearchResult& result = kept.result;
        const bool cutShort = cut();
        const Move chosen = result.move;
        if (ply == 0) verdict.move = chosen;
        // Every other position of the line has the opponent to move.
        if (!cutShort || result.finishedDepth > 0) verdict.score = ply % 2 == 0 ? result.score : -result.score;
        if (ply == plies || chosen == kNoMove || cutShort) return verdict;

        // The side that just moved becomes the opponent: its stones turn O
        // and the side to move is X again.
        makeMove(*line, chosen);
        BoardCells cells;
        std::memcpy(cells, line->boardCells, sizeof cells);
        rebuildFromBoard(*line, cells, true);
    }
}

Swap2Request Swap2Flow::afterBoard(bool listDone, int stonesRead) {
    const Stage previous = stage;
    stage = Stage::Over;
    if (!listDone) return Swap2Request::Nothing;
    if (stonesRead == 0 && previous == Stage::NotBegun) stage = Stage::AskedToOpen;
    if (stonesRead == 3 && previous == Stage::NotBegun) stage = Stage::ShownThree;
    if (stonesRead == 5 && previous == Stage::ShownThree) stage = Stage::ShownFive;
    switch (stage) {
        case Stage::AskedToOpen: return Swap2Request::Open;
        case Stage::ShownThree: return Swap2Request::DecideOnThree;
        case Stage::ShownFive: return Swap2Request::DecideOnFive;
        default: return Swap2Request::Nothing;
    }
}

std::string Swap2Flow::proposedOpening(int width, int height) {
    const std::string_view opening = kProposedOpenings[engineRandom().next() % kProposedOpenings.size()];
    std::string text;
    for (const Coordinates& stone : openingStones(opening, width, height)) {
        if (!text.empty()) text += ' ';
        text += std::to_string(stone.x) + "," + std::to_string(stone.y);
    }
    return text;
}

Swap2Decision Swap2Flow::decide(SearchEngine& engine, const Position& game, const Settings& settings,
                                Swap2Request request, std::int64_t arrival, const DecisionCut& cut) {
    const bool onThree = request == Swap2Request::DecideOnThree;
    const int plies = onThree ? kPliesOnThree : kPliesOnFive;
    const LineVerdict verdict = evaluateLine(engine, game, decisionLimits(settings, plies, arrival),
                                             decisionShareMs(settings, plies), plies, cut);
    const Value swapBelow = onThree ? kSwapBelowOnThree : kSwapBelowOnFive;
    return {verdict.score < swapBelow || verdict.move == kNoMove, verdict.move};
}

}  // namespace morrow
