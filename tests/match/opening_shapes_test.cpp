// What the opening maker asks of an opening: the threat filter and the
// shape key that tells openings apart up to the board's symmetries; and the
// openings files that ship with the project.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "harness/openings.h"
#include "match/opening_shapes.h"

namespace morrow::match {
namespace {

using harness::fitsBoard;
using harness::formatStones;
using harness::OpeningsRead;
using harness::readOpenings;

TEST(Openings, ThreatIsThreeOfOnePlayerInFiveSquaresOfALineWithNoneOfTheOther) {
    struct Case {
        Opening opening;
        bool threat;
    };
    const Case cases[] = {
        {{{7, 7}, {0, 0}, {8, 7}, {0, 2}, {9, 7}}, true},   // black three in a row
        {{{7, 7}, {0, 0}, {9, 9}, {0, 2}, {11, 11}}, true},  // black split three on a diagonal
        {{{7, 11}, {0, 0}, {9, 9}, {0, 2}, {11, 7}}, true},  // and on the other diagonal
        {{{0, 0}, {5, 5}, {0, 2}, {5, 8}, {1, 9}, {5, 9}}, true},  // white: three within five in a column
        {{{7, 7}, {8, 7}, {9, 7}, {0, 0}, {11, 7}}, false},  // white stone between black's
        {{{7, 7}, {0, 0}, {8, 7}, {0, 2}, {12, 7}}, false},  // black stones six squares apart
        {{{7, 7}, {8, 8}, {8, 6}, {6, 8}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasThreat(c.opening), c.threat) << formatStones(c.opening);
}

TEST(Openings, ShapeKeyIsTheSameUnderSymmetriesAndShiftsOnly) {
    const Opening opening{{7, 7}, {8, 8}, {7, 9}, {6, 6}};
    const std::string key = shapeKey(opening);
    const Opening alike[] = {
        {{7, 9}, {6, 6}, {7, 7}, {8, 8}},      // another order of play
        {{7, 7}, {6, 8}, {5, 7}, {8, 6}},      // turned a quarter
        {{7, 7}, {6, 8}, {7, 9}, {8, 6}},      // mirrored left to right
        {{2, 3}, {3, 4}, {2, 5}, {1, 2}},      // shifted
        {{7, 7}, {8, 6}, {7, 5}, {6, 8}},      // mirrored top to bottom
    };
    for (const Opening& other : alike) EXPECT_EQ(shapeKey(other), key) << formatStones(other);
    const Opening unlike[] = {
        {{8, 8}, {7, 7}, {6, 6}, {7, 9}},  // colours swapped
        {{7, 7}, {8, 8}, {7, 9}, {5, 5}},  // one stone elsewhere
        {{7, 7}, {8, 8}, {7, 9}},          // one stone fewer
    };
    for (const Opening& other : unlike) EXPECT_NE(shapeKey(other), key) << formatStones(other);
}

// The openings that ship with the project: enough for a 400-game match
// without a repeat, every one on its board, quiet and of its own shape.
TEST(ShippedOpenings, EnoughQuietDistinctOpeningsForEachBoard) {
    struct File {
        const char* name;
        int size;
    };
    for (const File& shipped :
         {File{"15x15.txt", 15}, File{"20x20.txt", 20}, File{"renju15x15.txt", 15}, File{"caro15x15.txt", 15}}) {
        const int size = shipped.size;
        const std::string path = std::string(MORROW_OPENINGS_DIR) + "/" + shipped.name;
        SCOPED_TRACE(path);
        std::ifstream file(path);
        ASSERT_TRUE(file.good());
        const OpeningsRead read = readOpenings(file, size);
        EXPECT_EQ(read.error, "");
        EXPECT_GE(read.openings.size(), 250u);
        std::set<std::string> shapes;
        for (const Opening& opening : read.openings) {
            EXPECT_TRUE(fitsBoard(opening, size)) << formatStones(opening);
            EXPECT_FALSE(hasThreat(opening)) << formatStones(opening);
            EXPECT_TRUE(shapes.insert(shapeKey(opening)).second) << "shape repeated: " << formatStones(opening);
        }
    }
}

}  // namespace
}  // namespace morrow::match
