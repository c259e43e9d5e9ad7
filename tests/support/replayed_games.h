// The committed self-play games replayed for the export tests: every move
// entry's position, in file order, as the exports see it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "selfplay/games_file.h"
#include "support/board_positions.h"

namespace morrow::selfplay::test {

inline const std::vector<std::string> kCommittedGames = {
    std::string(MORROW_TEST_DATA_DIR) + "/selfplay-exact-15x15.games",
    std::string(MORROW_TEST_DATA_DIR) + "/selfplay-renju-15x15.games"};

// Calls visit(game, entry, position) for every move entry of the games of
// paths, the position the one before the entry's move, then plays the move.
template <class Visit>
void replayGames(const std::vector<std::string>& paths, Visit visit) {
    for (const std::string& path : paths) {
        const GamesFileRead read = readGamesFile(path);
        ASSERT_EQ(read.error, "") << path;
        for (const GameRecord& game : read.records) {
            auto pos = morrow::test::newPosition(game.width, game.height, static_cast<Rule>(game.rule));
            auto play = [&](std::uint16_t square) {
                makeMove(*pos, makeMoveWord(square, pos->stoneCount % 2 == 0 ? Color::X : Color::O));
            };
            for (const std::uint16_t square : game.opening) play(square);
            for (const MoveEntry& entry : game.moves) {
                SCOPED_TRACE("game " + std::to_string(game.index) + ", ply " + std::to_string(pos->stoneCount));
                visit(game, entry, *pos);
                play(entry.played);
            }
        }
    }
}

}  // namespace morrow::selfplay::test
