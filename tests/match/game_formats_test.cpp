// The games as SGF and PGN: a small game written out whole, and how each
// kind of end reads.
#include "match/game_formats.h"

#include <gtest/gtest.h>

namespace morrow::match {
namespace {

TEST(GameFormats, AGameAsSgfAndPgn) {
    // Stones alternate from black, so three opening stones leave white to move and the first entry
    // of result.moves is white's.
    const Opening opening = {{7, 7}, {8, 8}, {6, 8}};
    GameResult result;
    result.moves = {{9, 9}, {0, 14}, {10, 10}};
    result.winner = White;
    // The end is taken as given: white has only 8,8 9,9 10,10 here, yet both texts must report the
    // win.
    result.end = GameEnd::Five;
    GameFacts game;
    game.number = 12;
    // Indexed by colour, black first. The ']' in the second name would close an SGF property
    // early, so SGF expects it escaped while PGN keeps it plain.
    game.players = {"build/pbrain-morrow THREADS 2", "/tmp/before [old]"};
    game.size = 15;
    game.rule = 4;
    game.date = "2025-01-31";
    game.opening = &opening;
    game.result = &result;
    // Squares are two letters, x then y, counted from a = 0: 6,8 is gi and 0,14 is ao.
    EXPECT_EQ(sgfGame(game),
              "(;FF[4]GM[4]CA[UTF-8]AP[morrow-match]SZ[15]RU[renju]GN[game 12]DT[2025-01-31]"
              "PB[build/pbrain-morrow THREADS 2]PW[/tmp/before [old\\]]RE[W+]GC[3 opening stones; five]"
              ";B[hh];W[ii];B[gi];W[jj];B[ao];W[kk])\n");
    EXPECT_EQ(pgnGame(game),
              "[Event \"morrow-match\"]\n[Site \"?\"]\n[Date \"2025.01.31\"]\n[Round \"12\"]\n"
              "[White \"/tmp/before [old]\"]\n[Black \"build/pbrain-morrow THREADS 2\"]\n[Result \"1-0\"]\n\n1-0\n\n");
}

TEST(GameFormats, EachEndHasItsResult) {
    const Opening opening = {{2, 2}};
    struct Case {
        int winner;
        GameEnd end;
        const char* detail;
        const char* sgfResult;
        const char* pgnResult;
    };
    // A winner of -1 is a draw. The crash row stops after RE, so its comment text is left
    // unchecked.
    const Case cases[] = {
        {Black, GameEnd::Five, "", "RE[B+]GC[1 opening stone; five]", "0-1"},
        {-1, GameEnd::FullBoard, "", "RE[0]GC[1 opening stone; full]", "1/2-1/2"},
        {Black, GameEnd::Time, "white moved after 1200 ms", "RE[B+T]GC[1 opening stone; time: white moved after 1200 ms]", "0-1"},
        {White, GameEnd::Illegal, "black played 2,2", "RE[W+F]GC[1 opening stone; illegal: black played 2,2]", "1-0"},
        {White, GameEnd::Crash, "black ended", "RE[W+F]", "1-0"},
    };
    for (const Case& c : cases) {
        GameResult result;
        result.winner = c.winner;
        result.end = c.end;
        result.detail = c.detail;
        GameFacts game;
        game.players = {"a", "b"};
        game.date = "2025-01-31";
        game.opening = &opening;
        game.result = &result;
        EXPECT_NE(sgfGame(game).find(c.sgfResult), std::string::npos) << sgfGame(game);
        // The blank line and repeated result make the match cover both the tag and the closing
        // result, which have to agree.
        EXPECT_NE(pgnGame(game).find(std::string("[Result \"") + c.pgnResult + "\"]\n\n" + c.pgnResult + "\n"),
                  std::string::npos)
            << pgnGame(game);
    }
}

}  // namespace
}  // namespace morrow::match
