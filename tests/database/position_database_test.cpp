/*
 * Exercises PositionDatabase in three stages: lookups and merging in memory, loading and saving in
 * a temporary folder, and child processes killed during a save. Records are kept in key order; an
 * insertion marks the database dirty, and a successful save or load clears the mark. A save writes
 * a .tmp file, keeps the old file as .bak and then moves the new one into place, which is what
 * lets a killed save leave a complete database behind. Many file tests compare whole files byte
 * for byte with images put together by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// The crash tests kill child processes, which only the POSIX build can fork.
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "database/position_database.h"
#include "database_test_util.h"
#include "harness/temp_directory.h"

namespace morrow {
namespace {

namespace fs = std::filesystem;
using test::appendU16;
using test::appendU32;
using test::Bytes;
using test::rawRecord;
using test::recordBytes;
using test::valueBytes;

// buildKey() has to come first: it lays out the key and a value section of zeros, which
// writeResult() then fills in without touching the key.
DatabaseRecord resultRecord(const std::vector<Move>& moves, DatabaseResult result, int size = 15) {
    DatabaseRecord record = buildKey(moves, size, size);
    writeResult(record, result);
    return record;
}

// A database of `count` distinct positions with plain scores.
void fillDatabase(PositionDatabase& database, std::size_t count, unsigned seed) {
    // The count is the total to reach, not a number to add: asking for 200 on a database of 100
    // records adds 100. The loop watches recordCount() because a position drawn twice merges into
    // its first record and adds nothing. With 1 to 30 stones, the empty board is never drawn.
    std::mt19937 rng(seed);
    while (database.recordCount() < count) {
        const int stones = 1 + static_cast<int>(rng() % 30);
        database.insertRecord(resultRecord(test::randomMoves(rng, stones, 15, 15),
                                           {kLabelScore, static_cast<std::int16_t>(rng() % 2000), 1}));
    }
}

Bytes fileBytes(const std::string& path) {
    // A missing file gives an empty result, just as an empty file does, so tests for absence use
    // fs::exists() instead.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The file image of the given records, count first.
Bytes fileImage(const std::vector<Bytes>& records, std::uint32_t count) {
    // The count is passed apart from the records so that an image can promise more than it holds,
    // as in fileImage({small, other}, 5).
    Bytes out;
    appendU32(out, count);
    for (const Bytes& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

bool isSorted(const PositionDatabase& database) {
    const auto& records = database.records();
    return std::is_sorted(records.begin(), records.end(), keyBefore);
}

// ---------------------------------------------------------------- in memory

TEST(DatabaseMemory, FindsWhatWasInsertedAndMissesTheRest) {
    PositionDatabase database("unused");
    const std::vector<Move> a = {makeMoveWord(makeSquare(7, 7), Color::X)};
    const std::vector<Move> b = {makeMoveWord(makeSquare(7, 7), Color::X), makeMoveWord(makeSquare(8, 8), Color::O)};
    const std::vector<Move> missing = {makeMoveWord(makeSquare(3, 3), Color::X)};
    // A miss is no error: it gives the default result, which equals {0, 0, 0}.
    EXPECT_EQ(database.findRecord(buildKey(a, 15, 15)), DatabaseResult{});

    database.insertRecord(resultRecord(b, {kLabelWin, 31990, 7}));
    database.insertRecord(resultRecord(a, {kLabelScore, -40, 9}));
    EXPECT_TRUE(database.dirty());
    EXPECT_EQ(database.recordCount(), 2u);
    EXPECT_EQ(database.findRecord(buildKey(a, 15, 15)), (DatabaseResult{kLabelScore, -40, 9}));
    EXPECT_EQ(database.findRecord(buildKey(b, 15, 15)), (DatabaseResult{kLabelWin, 31990, 7}));
    EXPECT_EQ(database.findRecord(buildKey(missing, 15, 15)), DatabaseResult{});
    // Same stones, other board size or other rule: another key.
    EXPECT_EQ(database.findRecord(buildKey(a, 16, 16)), DatabaseResult{});
    EXPECT_EQ(database.findRecord(buildKey(a, 15, 15, Rule::Freestyle)), DatabaseResult{});
}

TEST(DatabaseMemory, InsertCanonicalisesAndKeepsKeyOrder) {
    PositionDatabase database("unused");
    // A key written in a non-canonical image (the stone at (14, 14) of a
    // 15 x 15 board) is found under the canonical key of the stone at (0, 0).
    database.insertRecord(rawRecord({0x01, 15, 15, 14, 14}, valueBytes(kLabelScore, 5, 2)));
    const std::vector<Move> corner = {makeMoveWord(makeSquare(0, 0), Color::X)};
    EXPECT_EQ(database.findRecord(buildKey(corner, 15, 15)), (DatabaseResult{kLabelScore, 5, 2}));

    fillDatabase(database, 2000, 3);
    EXPECT_TRUE(isSorted(database));
    const auto& records = database.records();
    // Checking neighbours is enough to rule out duplicates, but only because the records were just
    // shown to be sorted.
    EXPECT_EQ(std::adjacent_find(records.begin(), records.end(), sameKey), records.end());
}

TEST(DatabaseMemory, MergingKeepsTheChosenRecordWhole) {
    PositionDatabase database("unused");
    const Bytes key = {0x01, 15, 15, 7, 7};
    // The depths decide this sequence: 4 gives way to 5, then 5 meets 5 and the stored record wins
    // the tie. Text is not joined; it goes or stays with its record.
    database.insertRecord(rawRecord(key, valueBytes(kLabelScore, 10, 4, {'o', 'l', 'd'})));
    // Deeper: replaces the stored record, text included.
    database.insertRecord(rawRecord(key, valueBytes(kLabelScore, 20, 5)));
    ASSERT_EQ(database.recordCount(), 1u);
    EXPECT_EQ(database.records()[0].bytes, recordBytes(key, valueBytes(kLabelScore, 20, 5)));
    // Equal depth: the stored record stays, yet the database counts as changed.
    database.insertRecord(rawRecord(key, valueBytes(kLabelScore, 30, 5, {'n', 'e', 'w'})));
    EXPECT_EQ(database.records()[0].bytes, recordBytes(key, valueBytes(kLabelScore, 20, 5)));
    EXPECT_TRUE(database.dirty());
}

// ---------------------------------------------------------------- files

class DatabaseFile : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared: folder must come before path and
    // path before backup, since each is built from the one above.
    harness::TempDirectory folder;
    std::string path = folder.file("games.db");
    std::string backup = path + ".bak";
};

TEST_F(DatabaseFile, SaveWritesTheFileLayoutAndLoadReadsItBack) {
    PositionDatabase database(path);
    database.insertRecord(resultRecord({makeMoveWord(makeSquare(7, 7), Color::X), makeMoveWord(makeSquare(7, 8), Color::O),
                                        makeMoveWord(makeSquare(8, 8), Color::X)},
                                       {kLabelWin, 31996, 11}));
    // Inserted second but written first, since its three-byte key sorts before the nine-byte one.
    // The stones (7, 7), (7, 8) and (8, 8) appear in the file as (6, 6), (7, 7), (6, 7), their
    // canonical image with X's stones first.
    database.insertRecord(resultRecord({}, {kLabelScore, -3, 2}));
    ASSERT_TRUE(database.saveFile());
    EXPECT_FALSE(database.dirty());
    EXPECT_EQ(fileBytes(path),
              fileImage({recordBytes({0x01, 15, 15}, valueBytes(kLabelScore, -3, 2)),
                         recordBytes({0x01, 15, 15, 6, 6, 7, 7, 6, 7}, valueBytes(kLabelWin, 31996, 11))},
                        2));

    fillDatabase(database, 500, 8);
    ASSERT_TRUE(database.saveFile());
    PositionDatabase loaded(path);
    ASSERT_TRUE(loaded.loadFile());
    EXPECT_FALSE(loaded.dirty());
    ASSERT_EQ(loaded.recordCount(), database.recordCount());
    for (std::size_t i = 0; i < loaded.recordCount(); ++i) EXPECT_EQ(loaded.records()[i].bytes, database.records()[i].bytes);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(DatabaseFile, SavingTwiceWritesOnce) {
    PositionDatabase database(path);
    database.insertRecord(resultRecord({}, {kLabelScore, 1, 1}));
    ASSERT_TRUE(database.saveFile());
    // With the file gone, a second write would show itself by creating it again. The database is
    // not dirty, so saveFile() reports success and touches nothing.
    fs::remove(path);
    EXPECT_TRUE(database.saveFile());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(backup));
}

TEST_F(DatabaseFile, BackupHoldsThePreviousFileFromTheSecondSaveOn) {
    PositionDatabase database(path);
    database.insertRecord(resultRecord({}, {kLabelScore, 1, 1}));
    ASSERT_TRUE(database.saveFile());
    EXPECT_FALSE(fs::exists(backup));
    const Bytes first = fileBytes(path);

    database.insertRecord(resultRecord({makeMoveWord(makeSquare(3, 4), Color::X)}, {kLabelScore, 2, 2}));
    ASSERT_TRUE(database.saveFile());
    EXPECT_EQ(fileBytes(backup), first);
    const Bytes second = fileBytes(path);
    EXPECT_NE(second, first);

    // One older generation is kept: this save replaces the first backup with the second file.
    database.insertRecord(resultRecord({makeMoveWord(makeSquare(5, 4), Color::X)}, {kLabelScore, 3, 3}));
    ASSERT_TRUE(database.saveFile());
    EXPECT_EQ(fileBytes(backup), second);
}

TEST_F(DatabaseFile, LoadReadsWhatTheFileHolds) {
    const Bytes small = recordBytes({0x01, 15, 15, 7, 7}, valueBytes(kLabelScore, 12, 3));
    const Bytes other = recordBytes({0x01, 15, 15, 7, 8}, valueBytes(kLabelLoss, -31990, 5));
    Bytes text(2000);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>('a' + i % 26);
    const Bytes longText = recordBytes({0x01, 15, 15, 9, 9}, valueBytes(kLabelWin, 31000, 9, text));
    // Both lengths are u16, so 0xFFFF is the most they can state, and the record takes 4 + 2 *
    // 65535 = 131074 bytes. Its key starts with 3 and sorts after small, yet it stands first in
    // the file below: loading keeps the file's order.
    const Bytes largest = recordBytes(Bytes(0xFFFF, 3), Bytes(0xFFFF, 5));
    const Bytes shortValue = recordBytes({0x01, 15, 15, 2, 2}, {kLabelWin});

    Bytes cutInCount = fileImage({}, 1);
    cutInCount.resize(3);
    Bytes cutInKey = fileImage({small, other}, 2);
    // small takes 14 bytes. The cut at 4 + 14 + 4 = 22 leaves the second record its key length and
    // two of its five key bytes.
    cutInKey.resize(4 + small.size() + 4);
    Bytes cutInValueLength = fileImage({small, other}, 2);
    // Here 26 bytes remain: the second record has its whole key and one byte of the two-byte value
    // length.
    cutInValueLength.resize(4 + small.size() + 2 + 5 + 1);
    Bytes cutInValue = fileImage({small, longText}, 2);
    cutInValue.pop_back();
    Bytes trailing = fileImage({small}, 1);
    trailing.insert(trailing.end(), {1, 2, 3});

    // The complete flag is what loadFile() returns: true when as many records as promised were
    // read. When the file ends early, the whole records before the cut are kept and the broken one
    // is dropped.
    struct Case { const char* name; Bytes file; bool complete; std::vector<Bytes> records; };
    const std::vector<Case> cases = {
        {"empty file", {}, false, {}},
        {"count cut short", cutInCount, false, {}},
        {"no records", fileImage({}, 0), true, {}},
        {"two records", fileImage({small, other}, 2), true, {small, other}},
        {"count promises more records than the file holds", fileImage({small, other}, 5), false, {small, other}},
        {"file ends inside a key", cutInKey, false, {small}},
        {"file ends inside a value length", cutInValueLength, false, {small}},
        {"file ends inside a value", cutInValue, false, {small}},
        {"record longer than 1024 bytes", fileImage({small, longText}, 2), true, {small, longText}},
        {"largest record the format holds", fileImage({largest, small}, 2), true, {largest, small}},
        {"short value section", fileImage({shortValue}, 1), true, {shortValue}},
        {"bytes after the last record", trailing, true, {small}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFileBytes(path, c.file);
        PositionDatabase database(path);
        database.insertRecord(resultRecord({}, {kLabelScore, 1, 1}));  // replaced by the load
        EXPECT_EQ(database.loadFile(), c.complete);
        EXPECT_FALSE(database.dirty());
        std::vector<Bytes> records;
        for (const DatabaseRecord& r : database.records()) records.push_back(r.bytes);
        EXPECT_EQ(records, c.records);
    }
}

TEST_F(DatabaseFile, LongRecordsAreWrittenBackUnchanged) {
    const Bytes longText = recordBytes({0x01, 15, 15, 9, 9}, valueBytes(kLabelWin, 31000, 9, Bytes(3000, 'x')));
    writeFileBytes(path, fileImage({longText}, 1));
    PositionDatabase database(path);
    ASSERT_TRUE(database.loadFile());
    database.insertRecord(resultRecord({}, {kLabelScore, 4, 4}));
    ASSERT_TRUE(database.writeBack());
    EXPECT_EQ(fileBytes(path), fileImage({recordBytes({0x01, 15, 15}, valueBytes(kLabelScore, 4, 4)), longText}, 2));
}

TEST_F(DatabaseFile, MissingFileLeavesTheDatabaseAsItWas) {
    PositionDatabase database(path);
    database.insertRecord(resultRecord({}, {kLabelScore, 1, 1}));
    // A missing file differs from a broken one: loading even an empty file discards the records in
    // memory, while here the inserted record and the dirty mark stay.
    EXPECT_FALSE(database.loadFile());
    EXPECT_EQ(database.recordCount(), 1u);
    EXPECT_TRUE(database.dirty());
}

TEST_F(DatabaseFile, RandomBytesLoadSafely) {
    std::mt19937 rng(2024);
    // The sizes run from a cut count (1) and a bare count (4) up to 300000 bytes, enough for two
    // records of the largest size, 131074 bytes each.
    for (std::size_t size : {1u, 4u, 7u, 64u, 1000u, 70000u, 300000u}) {
        SCOPED_TRACE(size);
        Bytes noise(size);
        for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
        writeFileBytes(path, noise);
        PositionDatabase database(path);
        database.loadFile();
        // Every record is exactly as long as its lengths say, and together
        // they fit in the file after its count.
        std::size_t total = 0;
        for (const DatabaseRecord& r : database.records()) {
            ASSERT_EQ(r.bytes.size(), 4 + recordKeyLength(r) + recordValueLength(r));
            total += r.bytes.size();
        }
        // When nothing was read, the file may be shorter than a count: 0 + 4 <= 1 would fail for
        // the one-byte file.
        if (total > 0) {
            EXPECT_LE(total + 4, size);
        }
        // The loaded records stay usable.
        database.insertRecord(resultRecord({makeMoveWord(makeSquare(1, 2), Color::X)}, {kLabelScore, 1, 1}));
        for (const DatabaseRecord& r : database.records()) database.findRecord(r);
        // Whether the records happen to be in order depends on the noise. If they are not, the
        // write is refused and the file must still hold its old bytes.
        if (isSorted(database)) {
            EXPECT_TRUE(database.writeBack());
        } else {
            EXPECT_FALSE(database.writeBack());
            EXPECT_EQ(fileBytes(path), noise);
        }
    }
}

TEST_F(DatabaseFile, UnsortedFileIsNeverOverwritten) {
    const Bytes later = recordBytes({0x01, 15, 15, 7, 8}, valueBytes(kLabelScore, 1, 1));
    const Bytes earlier = recordBytes({0x01, 15, 15, 7, 7}, valueBytes(kLabelScore, 2, 2));
    const Bytes image = fileImage({later, earlier}, 2);
    writeFileBytes(path, image);
    PositionDatabase database(path);
    ASSERT_TRUE(database.loadFile());
    database.insertRecord(resultRecord({}, {kLabelScore, 3, 3}));
    // The file loads, but its order, (7, 8) before (7, 7), makes the write-back refuse. The
    // refusal comes before a backup is made and leaves the database dirty, so the new record is
    // not taken for saved.
    EXPECT_FALSE(database.writeBack());
    EXPECT_TRUE(database.dirty());
    EXPECT_EQ(fileBytes(path), image);
    EXPECT_FALSE(fs::exists(backup));

    // Equal neighbouring keys are in order.
    writeFileBytes(path, fileImage({earlier, earlier, later}, 3));
    PositionDatabase duplicates(path);
    ASSERT_TRUE(duplicates.loadFile());
    duplicates.insertRecord(resultRecord({}, {kLabelScore, 3, 3}));
    EXPECT_TRUE(duplicates.writeBack());
}

TEST_F(DatabaseFile, WriteBackNeedsAPath) {
    PositionDatabase database("");
    database.insertRecord(resultRecord({}, {kLabelScore, 1, 1}));
    // This failure must not clear the dirty mark, or saveFile() would find nothing to write and
    // report success.
    EXPECT_FALSE(database.writeBack());
    EXPECT_FALSE(database.saveFile());
    EXPECT_TRUE(database.dirty());
}

TEST_F(DatabaseFile, FailedCreationKeepsTheDatabaseDirtyForTheNextTry) {
    const std::string nested = folder.file("later/games.db");
    PositionDatabase database(nested);
    database.insertRecord(resultRecord({}, {kLabelScore, 1, 1}));
    // The folder does not exist and a save does not create it. Since the record stays marked as
    // unsaved, the later writeBack() can write it without another insertion.
    EXPECT_FALSE(database.saveFile());
    EXPECT_TRUE(database.dirty());
    fs::create_directory(folder.file("later"));
    EXPECT_TRUE(database.writeBack());
    EXPECT_FALSE(database.dirty());
    EXPECT_TRUE(fs::exists(nested));
}

TEST_F(DatabaseFile, FailedBackupLeavesTheFileAlone) {
    PositionDatabase database(path);
    database.insertRecord(resultRecord({}, {kLabelScore, 1, 1}));
    ASSERT_TRUE(database.saveFile());
    const Bytes saved = fileBytes(path);
    // A non-empty folder under the backup name cannot be replaced by a file.
    fs::create_directories(backup + "/in-the-way");

    database.insertRecord(resultRecord({makeMoveWord(makeSquare(3, 4), Color::X)}, {kLabelScore, 2, 2}));
    EXPECT_FALSE(database.saveFile());
    EXPECT_TRUE(database.dirty());
    EXPECT_EQ(fileBytes(path), saved);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    fs::remove_all(backup);
    EXPECT_TRUE(database.saveFile());
    EXPECT_EQ(fileBytes(backup), saved);
}

TEST_F(DatabaseFile, ReadOnlyFileIsNeitherReplacedNorBackedUp) {
    const Bytes image = fileImage({recordBytes({0x01, 15, 15}, valueBytes(kLabelScore, 1, 1))}, 1);
    writeFileBytes(path, image);
    const Bytes oldBackup = fileImage({}, 0);
    writeFileBytes(backup, oldBackup);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    PositionDatabase database(path);
    ASSERT_TRUE(database.loadFile());
    database.insertRecord(resultRecord({makeMoveWord(makeSquare(3, 4), Color::X)}, {kLabelScore, 2, 2}));
    // On POSIX, renaming over a file needs write permission on its folder, not on the file, so the
    // renames alone would go through here. The write-back must look at the file's own permission,
    // and do so before it touches the backup.
    EXPECT_FALSE(database.writeBack());
    EXPECT_TRUE(database.dirty());
    EXPECT_EQ(fileBytes(path), image);
    EXPECT_EQ(fileBytes(backup), oldBackup);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    // Once writable again, the next write-back goes through.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(database.writeBack());
    EXPECT_EQ(fileBytes(backup), image);
}

// A save killed between its two renames leaves no file and the previous
// database in the backup; a file cut short by other means is read from the
// backup too, but only a complete backup replaces what the file gave.
TEST_F(DatabaseFile, LoadFallsBackOnACompleteBackup) {
    const Bytes fileRecord = recordBytes({0x01, 15, 15}, valueBytes(kLabelScore, 1, 1));
    const Bytes backupRecord = recordBytes({0x01, 15, 15, 7, 7}, valueBytes(kLabelScore, 2, 2));
    enum class State { Missing, Short, Complete };
    // A Short file holds one whole record but promises two, so loadFile() returns false and yet
    // keeps that record.
    const auto image = [](const Bytes& record, State state) {
        return fileImage({record}, state == State::Short ? 2 : 1);
    };
    struct Case {
        State file;
        State backupFile;
        bool complete;
        const Bytes* expected;  // the one record read, or none
    };
    // With both files short, the file's record stays. With no file, a short backup gives nothing,
    // although it holds a readable record.
    const Case cases[] = {
        {State::Complete, State::Complete, true, &fileRecord},
        {State::Missing, State::Complete, true, &backupRecord},
        {State::Short, State::Complete, true, &backupRecord},
        {State::Short, State::Short, false, &fileRecord},
        {State::Short, State::Missing, false, &fileRecord},
        {State::Missing, State::Short, false, nullptr},
        {State::Missing, State::Missing, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.file) * 3 + static_cast<int>(c.backupFile));
        fs::remove(path);
        fs::remove(backup);
        if (c.file != State::Missing) writeFileBytes(path, image(fileRecord, c.file));
        if (c.backupFile != State::Missing) writeFileBytes(backup, image(backupRecord, c.backupFile));

        PositionDatabase database(path);
        EXPECT_EQ(database.loadFileOrBackup(), c.complete);
        // Reading from the backup must not change the path, or the next save would go to the
        // backup's name.
        EXPECT_EQ(database.path(), path);
        EXPECT_FALSE(database.dirty());
        if (c.expected) {
            ASSERT_EQ(database.recordCount(), 1u);
            EXPECT_EQ(database.records()[0].bytes, *c.expected);
        } else {
            EXPECT_EQ(database.recordCount(), 0u);
        }
    }
}

// ---------------------------------------------------------------- crashes
#ifndef _WIN32

// Runs `body` in a child process and returns its wait status.
template <typename Body>
int runChild(Body body) {
    // The child works on a copy of the process: what body changes in memory, such as a database
    // captured by reference, is not seen by the parent. _exit() leaves without running exit
    // handlers or flushing output that the parent had buffered before the fork.
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// Loads `path` and reports whether it held a complete database.
bool holdsCompleteDatabase(const std::string& path, std::size_t* count = nullptr) {
    // Uses loadFile() and not loadFileOrBackup(), so that a good backup cannot hide a broken file.
    PositionDatabase database(path);
    const bool complete = database.loadFile();
    if (count) *count = database.recordCount();
    return complete;
}

TEST_F(DatabaseFile, DyingInTheMiddleOfASaveLosesNothing) {
    // A previous save left a complete file and a complete backup.
    PositionDatabase database(path);
    fillDatabase(database, 100, 1);
    ASSERT_TRUE(database.saveFile());
    fillDatabase(database, 200, 2);
    ASSERT_TRUE(database.saveFile());
    const Bytes previous = fileBytes(path);
    const Bytes older = fileBytes(backup);

    // The next run grows the database and dies while writing it: a file size
    // limit of 4 KiB kills the process (SIGXFSZ) in the middle of its write.
    const int status = runChild([&] {
        // 5000 records need at least 14 bytes each, 70000 in all, so the save must run into the
        // 4096-byte limit. The limit is set in the child and does not affect the parent's later
        // saves.
        fillDatabase(database, 5000, 3);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        database.saveFile();
    });
    // A child that got through its save would have exited normally, and the checks below would
    // then prove nothing about a torn write.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(fileBytes(path + ".tmp").size(), 4096u);  // the torn write
    EXPECT_EQ(fileBytes(path), previous);
    EXPECT_EQ(fileBytes(backup), older);

    // The run after it loads the previous database whole, and its save keeps
    // that database as the backup.
    PositionDatabase next(path);
    ASSERT_TRUE(next.loadFile());
    EXPECT_EQ(next.recordCount(), 200u);
    fillDatabase(next, 300, 4);
    ASSERT_TRUE(next.writeBack());
    EXPECT_EQ(fileBytes(backup), previous);
    EXPECT_TRUE(holdsCompleteDatabase(path));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(DatabaseFile, KilledAtAnyMomentOfRepeatedSavesLeavesACompleteDatabase) {
    constexpr std::size_t kStart = 20000;
    PositionDatabase start(path);
    // Filled once and never saved, so it stays dirty; each round copies it, and the copy's first
    // save really writes.
    fillDatabase(start, kStart, 5);
    for (int delayMs : {2, 5, 9, 14, 20, 27}) {
        SCOPED_TRACE(delayMs);
        fs::remove(path);
        fs::remove(backup);
        PositionDatabase database = start;
        ASSERT_TRUE(database.saveFile());

        // runChild() waits until the child ends by itself, so the fork is written out here: the
        // parent has to kill the child while it runs.
        const pid_t child = ::fork();
        if (child == 0) {
            // Save after every insertion until killed.
            for (std::mt19937 rng(static_cast<unsigned>(delayMs));;) {
                // 31 stones is one more than fillDatabase() draws at most, so an insertion never
                // merges with a starting record.
                database.insertRecord(resultRecord(test::randomMoves(rng, 31, 15, 15), {kLabelScore, 0, 1}));
                database.saveFile();
            }
        }
        ::usleep(static_cast<useconds_t>(delayMs) * 1000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        // Between the two renames the file is briefly absent; then the backup
        // holds the database.
        std::size_t count = 0;
        const std::string& current = fs::exists(path) ? path : backup;
        EXPECT_TRUE(holdsCompleteDatabase(current, &count));
        EXPECT_GE(count, kStart);
        // The kill may come before the child has renamed the old file for the first time, so the
        // backup need not exist. If it does, it must be complete as well.
        if (fs::exists(backup)) {
            EXPECT_TRUE(holdsCompleteDatabase(backup));
        }
    }
}

#endif  // _WIN32

}  // namespace
}  // namespace morrow
