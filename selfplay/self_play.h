// Self-play: the engine plays itself in-process with a fixed node count per
// move, from an opening (a balanced one from a file or a random one) and a
// few random moves after it, and the games are appended to a games file.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/types.h"
#include "harness/openings.h"
#include "match/opening_shapes.h"
#include "search/search_engine.h"
#include "selfplay/games_file.h"

namespace morrow::selfplay {

// Nodes per move by default: some 25 ms a move on one thread of the
// machine the README's figures come from (Self-play data).
inline constexpr std::int64_t kDefaultNodes = 40000;

// Everything a game depends on besides its index (and the engine build).
struct GameSettings {
    std::uint64_t seed = 1;
    int size = 15;
    Rule rule = Rule::ExactFive;
    std::int64_t nodes = kDefaultNodes;
    int randomPlies = 6;        // the first plies after the opening that may be random
    double randomChance = 0.5;  // the chance of each of them to be random
    int randomAmong = 4;        // a random ply plays one of the search's first this many root moves
    std::vector<harness::Opening> openings;  // balanced openings; when empty, every opening is random
    double openingsShare = 0.5;            // the chance that a game starts from one of them
};

// Plays games one by one on two positions of its own, one per side, each
// seeing its own stones as X as the engine does under the protocol, with
// the searches of the engine.
class SelfPlayer {
public:
    SelfPlayer(SearchEngine& searchEngine, const GameSettings& settings);

    // Game `index`: a pure function of the settings and the index. The
    // first-occurrence flags are left clear.
    GameRecord play(std::uint32_t index);

private:
    harness::Opening chooseOpening(std::mt19937_64& random) const;
    void setUpBoards(const harness::Opening& opening);
    void playOnBoth(Square square, int colour);

    SearchEngine& engine_;
    GameSettings settings_;
    std::unique_ptr<Position> boards_[2];  // [colour]: black's view, white's view
};

// A run: the games of one shard appended to one file until it holds `games`.
struct RunSettings {
    GameSettings game;
    // The evaluation of both sides, with its policy if it has one; null: the
    // hand-written one.
    const NetworkWeights* network = nullptr;
    std::string outputPath;
    std::uint32_t shard = 0;
    std::uint32_t shardCount = 1;
    std::uint32_t games = 0;
};

// Continues the file where it stops (a torn last record is cut off), after
// checking that its games are this run's; reports progress on report.
// Returns 0, or 2 when the file cannot be used.
int runSelfPlay(const RunSettings& settings, std::ostream& report);

}  // namespace morrow::selfplay
