// The position database through the real program: attaching a file,
// switching its use, the query of all candidates, the root moves it decides,
// the records searches leave in it and bad database files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "database/database_test_util.h"
#include "harness/interactive_engine.h"
#include "harness/temp_directory.h"
#include "support/engine_process.h"

namespace morrow {
namespace {

namespace fs = std::filesystem;
using test::appendU32;
using test::Bytes;
using test::concat;
using test::EngineRun;
using harness::InteractiveEngine;
using test::recordBytes;
using test::runEngineProcess;
using test::script;
using harness::TempDirectory;
using test::valueBytes;
using Lines = std::vector<std::string>;
using std::chrono::milliseconds;

Bytes databaseFile(const std::vector<Bytes>& records, std::uint32_t count) {
    Bytes out;
    appendU32(out, count);
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

Bytes databaseFile(const std::vector<Bytes>& records) {
    return databaseFile(records, static_cast<std::uint32_t>(records.size()));
}

void writeFile(const std::string& path, const Bytes& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Key of the 15 x 15 position with the first player's stone on the centre and
// the second player's on (x, y), in its canonical orientation (the smallest of
// the images of (x, y) about the centre).
Bytes centreAnd(std::uint8_t x, std::uint8_t y) { return {0x01, 15, 15, 7, 7, x, y}; }

// One record per class of squares around the centre: the distance-two
// diagonals a plain score, the diagonal neighbours a proven win and the
// straight neighbours a proven loss for the player of the second stone, the
// straight squares at distance two a record never filled (depth 0).
const Bytes kQueryFile = databaseFile({
    recordBytes(centreAnd(5, 5), valueBytes(255, 33, 4)),
    recordBytes(centreAnd(5, 7), valueBytes(255, 9, 0)),
    recordBytes(centreAnd(6, 6), valueBytes(119, -31990, 12)),
    recordBytes(centreAnd(6, 7), valueBytes(108, 31990, 11)),
});

// The opponent's stone on the centre of a 15 x 15 board, engine to move; set
// up without starting a search.
const Lines kCentreStone = {"START 15", "YXBOARD", "7,7,2", "DONE"};
const Lines kQueryCentre = {"YXQUERYDATABASEALL", "7,7", "DONE"};

const Lines kQueryAnswer = {
    "MESSAGE DATABASE REFRESH",
    "MESSAGE DATABASE 5 5 255 33 4",
    "MESSAGE DATABASE 5 9 255 33 4",
    "MESSAGE DATABASE 6 6 119 -31990 12",
    "MESSAGE DATABASE 6 7 108 31990 11",
    "MESSAGE DATABASE 6 8 119 -31990 12",
    "MESSAGE DATABASE 7 6 108 31990 11",
    "MESSAGE DATABASE 7 8 108 31990 11",
    "MESSAGE DATABASE 8 6 119 -31990 12",
    "MESSAGE DATABASE 8 7 108 31990 11",
    "MESSAGE DATABASE 8 8 119 -31990 12",
    "MESSAGE DATABASE 9 5 255 33 4",
    "MESSAGE DATABASE 9 9 255 33 4",
    "MESSAGE DATABASE DONE",
};

// A quick search: a short turn on a long match.
const Lines kQuickTurns = {"INFO TIMEOUT_TURN 300", "INFO TIME_LEFT 100000"};

class DatabaseCommands : public ::testing::Test {
protected:
    EngineRun run(const Lines& lines, std::vector<std::string> arguments = {}) {
        EngineRun result = runEngineProcess(script(lines), folder.path(), std::move(arguments));
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitStatus, 0);
        return result;
    }

    static Lines useFile(const std::string& path) { return {"INFO USEDATABASE 1", "YXSETDATABASE", path}; }

    // The move line of a run (the one line "x,y").
    static std::string moveOf(const EngineRun& r) {
        for (const std::string& line : r.lines)
            if (harness::isMoveLine(line)) return line;
        return "";
    }

    TempDirectory folder;
};

TEST_F(DatabaseCommands, QueryAnswersEveryCandidateFromTheKeysOfTheQueryList) {
    writeFile(folder.file("query.db"), kQueryFile);
    const EngineRun r = run(concat({kCentreStone, useFile("query.db"), kQueryCentre, {"END"}}));
    EXPECT_EQ(r.lines, concat({{"OK"}, kQueryAnswer}));
}

TEST_F(DatabaseCommands, QueryPrintsOnlyItsFrameWithoutRecordsToShow) {
    writeFile(folder.file("query.db"), kQueryFile);
    const Lines frame = {"MESSAGE DATABASE REFRESH", "MESSAGE DATABASE DONE"};
    struct Case {
        const char* name;
        Lines input;
    };
    const Case cases[] = {
        // The candidates alone: keys with one stone, none of them stored.
        {"empty query list", concat({kCentreStone, useFile("query.db"), {"YXQUERYDATABASEALL", "DONE"}})},
        {"no database attached", concat({kCentreStone, {"INFO USEDATABASE 1"}, kQueryCentre})},
        {"a five on the board",
         concat({{"START 15", "YXBOARD", "3,3,1", "4,3,1", "5,3,1", "6,3,1", "7,3,1", "7,7,2", "DONE"},
                 useFile("query.db"), kQueryCentre})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineRun r = run(concat({c.input, {"END"}}));
        EXPECT_EQ(r.lines, concat({{"OK"}, frame}));
    }
}

// With use off the list is read and nothing is printed; a bad line ends the
// list with the error, and the lines after it are read as commands.
TEST_F(DatabaseCommands, QueryListIsConsumedSilentlyOrEndsAtABadLine) {
    writeFile(folder.file("query.db"), kQueryFile);
    const EngineRun off = run(concat({kCentreStone, {"YXSETDATABASE", "query.db"}, kQueryCentre, {"RESTART", "END"}}));
    EXPECT_EQ(off.lines, (Lines{"OK", "OK"}));

    const EngineRun bad = run(concat(
        {kCentreStone, useFile("query.db"), {"YXQUERYDATABASEALL", "7,7", "7,7,1", "RESTART", "8,8", "DONE", "END"}}));
    EXPECT_EQ(bad.lines, (Lines{"OK", "ERROR x,y or DONE expected after YXQUERYDATABASEALL", "OK", "UNKNOWN 8,8",
                                "UNKNOWN DONE"}));
}

// File names may differ by case alone; the command-line word attaches before
// the first command; a file lost between the two renames of a save is read
// from its backup.
TEST_F(DatabaseCommands, AttachesTheFileAsNamed) {
    writeFile(folder.file("games/My.db"), kQueryFile);
    writeFile(folder.file("GAMES/MY.DB"), databaseFile({}));
    writeFile(folder.file("Lost.db.bak"), kQueryFile);
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        Lines attach;
    };
    const Case cases[] = {
        {"mixed-case path", {}, {"YXSETDATABASE", "  games/My.db  "}},
        {"command line", {"database", "games/My.db"}, {}},
        {"backup of a missing file", {}, {"YXSETDATABASE", "Lost.db"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineRun r = run(concat({c.attach, kCentreStone, {"INFO USEDATABASE 1"}, kQueryCentre, {"END"}}),
                                c.arguments);
        EXPECT_EQ(r.lines, concat({{"OK"}, kQueryAnswer}));
    }
    EXPECT_FALSE(fs::exists(folder.file("Lost.db")));  // nothing was recorded, so nothing written
}

// Without the database the engine answers the centre stone next to it.
TEST_F(DatabaseCommands, RootMovesFollowProvenResults) {
    struct Case {
        const char* name;
        Bytes file;
        std::vector<std::string> allowed;
    };
    const std::vector<std::string> neighbours = {"6,6", "6,7", "6,8", "7,6", "7,8", "8,6", "8,7", "8,8"};
    const Case cases[] = {
        {"every neighbour lost",
         databaseFile({recordBytes(centreAnd(6, 6), valueBytes(108, 31990, 12)),
                       recordBytes(centreAnd(6, 7), valueBytes(108, 31990, 12))}),
         {}},
        {"a distance-two diagonal won", databaseFile({recordBytes(centreAnd(5, 5), valueBytes(119, -31990, 12))}),
         {"5,5", "5,9", "9,5", "9,9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder.file("decide.db"), c.file);
        const EngineRun r = run(concat(
            {{"START 15"}, kQuickTurns, useFile("decide.db"), {"BOARD", "7,7,2", "DONE", test::kAwaitMove, "END"}}));
        const std::string move = moveOf(r);
        ASSERT_FALSE(move.empty());
        if (c.allowed.empty()) {
            EXPECT_EQ(std::ranges::count(neighbours, move), 0) << move;
        } else {
            EXPECT_EQ(std::ranges::count(c.allowed, move), 1) << move;
        }
    }
}

// A search's records are written back at the end of the program, whether
// by END or by the end of the input, and a second run reads them.
TEST_F(DatabaseCommands, SearchesAreRecordedAndReadBackByTheNextRun) {
    for (const bool sendEnd : {true, false}) {
        SCOPED_TRACE(sendEnd);
        fs::remove(folder.file("fresh.db"));
        Lines first =
            concat({{"START 15"}, kQuickTurns, useFile("fresh.db"), {"BOARD", "7,7,2", "DONE", test::kAwaitMove}});
        if (sendEnd) first.push_back("END");
        const std::string move = moveOf(run(first));
        ASSERT_FALSE(move.empty());
        ASSERT_TRUE(fs::exists(folder.file("fresh.db")));

        const EngineRun second = run(concat({kCentreStone, useFile("fresh.db"), kQueryCentre, {"END"}}));
        const std::string prefix = "MESSAGE DATABASE " + move.substr(0, move.find(',')) + " " +
                                   move.substr(move.find(',') + 1) + " 255 ";
        EXPECT_EQ(std::ranges::count_if(second.lines, [&](const std::string& l) { return l.starts_with(prefix); }),
                  1)
            << second.output;
    }
}

TEST_F(DatabaseCommands, SwitchingUseOffWritesTheRecordsBack) {
    InteractiveEngine engine(test::startEngineChild(folder.path()));
    ASSERT_TRUE(engine.started());
    for (const std::string& line : concat({{"START 15"}, kQuickTurns, useFile("off.db"), {"BOARD", "7,7,2", "DONE"}}))
        engine.send(line);
    const auto deadline = InteractiveEngine::Clock::now() + std::chrono::seconds(20);
    std::optional<std::string> line;
    while ((line = engine.readLine(deadline)) && !harness::isMoveLine(*line)) {
    }
    ASSERT_TRUE(line.has_value());
    // YXHASHCLEAR waits for the search thread, which records after the move.
    engine.send("YXHASHCLEAR");
    engine.send("INFO USEDATABASE 0");
    engine.send("ABOUT");
    ASSERT_TRUE(engine.readLine(milliseconds(10000)).has_value());
    EXPECT_TRUE(fs::exists(folder.file("off.db")));
    engine.send("END");
    EXPECT_EQ(engine.waitForExit(milliseconds(10000)), 0);
}

// Bad files never stop the engine: it reads what it can and plays on, and a
// file it may not write is left as it is.
TEST_F(DatabaseCommands, BadFilesNeitherStopTheEngineNorLoseData) {
    std::mt19937 rng(13);
    Bytes noise(5000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    const Bytes oneRecord = recordBytes(centreAnd(6, 6), valueBytes(255, 1, 1));
    Bytes longRecord = recordBytes({0x01, 15, 15}, valueBytes(255, 1, 1, Bytes(3000, 'x')));
    struct Case {
        const char* name;
        const char* path;
        Bytes contents;  // empty: no file
        bool readOnly;
    };
    const Case cases[] = {
        {"random bytes", "noise.db", noise, false},
        {"cut short", "short.db", databaseFile({oneRecord}, 5), false},
        {"count beyond any file", "huge.db", databaseFile({oneRecord}, 0xFFFFFFFF), false},
        {"record over a kilobyte", "long.db", databaseFile({longRecord}), false},
        {"missing folder", "missing/folder.db", {}, false},
        {"read-only file", "locked.db", databaseFile({oneRecord}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.path);
        if (!c.contents.empty()) writeFile(path, c.contents);
        if (c.readOnly) fs::permissions(path, fs::perms::owner_read);
        const EngineRun r = run(concat({{"START 15"}, kQuickTurns, useFile(c.path),
                                        {"BOARD", "7,7,2", "DONE", "YXQUERYDATABASEALL", "DONE", "END"}}));
        EXPECT_FALSE(moveOf(r).empty()) << r.output;
        if (c.contents.empty()) {
            EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
        }
        if (c.readOnly) {
            EXPECT_EQ(fileBytes(path), c.contents);
            EXPECT_FALSE(fs::exists(path + ".bak"));
        }
    }
}

}  // namespace
}  // namespace morrow
