// Position database: building keys, lookups, insertions, and loading and
// saving a file of 100,000 records (the save includes forcing it to disk);
// the manager's query of all candidates and the recording at the end of a
// search, both on a database of 100,000 records.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board/board_tables.h"
#include "board/position.h"
#include "board/types.h"
#include "database/attached_database.h"
#include "database/candidate_results.h"
#include "database/position_database.h"
#include "database/search_records.h"
#include "search/root_moves.h"

namespace {

using namespace morrow;

constexpr std::size_t kDatabaseRecords = 100000;

// A game-like move list: `stones` distinct random squares of a 15 x 15 board.
std::vector<Move> randomMoves(std::mt19937& rng, int stones) {
    std::vector<Square> squares;
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) squares.push_back(makeSquare(x, y));
    std::shuffle(squares.begin(), squares.end(), rng);
    std::vector<Move> moves;
    for (int i = 0; i < stones; ++i) moves.push_back(makeMoveWord(squares[i], i % 2 == 0 ? Color::X : Color::O));
    return moves;
}

DatabaseRecord randomRecord(std::mt19937& rng) {
    DatabaseRecord record = buildKey(randomMoves(rng, 1 + static_cast<int>(rng() % 40)), 15, 15);
    writeResult(record, {kLabelScore, static_cast<std::int16_t>(rng() % 4000), static_cast<std::uint16_t>(rng() % 30)});
    return record;
}

std::string benchmarkFile() {
    // A random name keeps runs started side by side apart.
    const std::string name = "morrow-bench-" + std::to_string(std::random_device{}()) + ".db";
    return (std::filesystem::temp_directory_path() / name).string();
}

void removeFiles(const std::string& path) {
    for (const char* suffix : {"", ".bak", ".tmp"}) std::filesystem::remove(path + suffix);
}

PositionDatabase filledDatabase(const std::string& path, std::size_t count) {
    PositionDatabase database(path);
    std::mt19937 rng(7);
    while (database.recordCount() < count) database.insertRecord(randomRecord(rng));
    return database;
}

void BM_BuildKey(benchmark::State& state) {
    std::mt19937 rng(1);
    const std::vector<Move> moves = randomMoves(rng, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(buildKey(moves, 15, 15));
}
BENCHMARK(BM_BuildKey)->Arg(0)->Arg(10)->Arg(40)->Arg(120);

void BM_FindRecord(benchmark::State& state) {
    const PositionDatabase database = filledDatabase("", kDatabaseRecords);
    std::mt19937 rng(2);
    std::vector<DatabaseRecord> keys;
    for (int i = 0; i < 1024; ++i) keys.push_back(i % 2 ? database.records()[rng() % kDatabaseRecords] : randomRecord(rng));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(database.findRecord(keys[i++ & 1023]));
}
BENCHMARK(BM_FindRecord);

void BM_InsertRecord(benchmark::State& state) {
    PositionDatabase database = filledDatabase("", kDatabaseRecords);
    std::mt19937 rng(3);
    for (auto _ : state) database.insertRecord(randomRecord(rng));
}
BENCHMARK(BM_InsertRecord);

void BM_SaveFile(benchmark::State& state) {
    const std::string path = benchmarkFile();
    PositionDatabase database = filledDatabase(path, kDatabaseRecords);
    const DatabaseRecord again = database.records().front();
    for (auto _ : state) {
        database.insertRecord(again);  // marks the database changed
        if (!database.saveFile()) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
    removeFiles(path);
}
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond);

void BM_LoadFile(benchmark::State& state) {
    const std::string path = benchmarkFile();
    PositionDatabase saved = filledDatabase(path, kDatabaseRecords);
    saved.saveFile();
    PositionDatabase database(path);
    for (auto _ : state)
        if (!database.loadFile() || database.recordCount() != kDatabaseRecords) state.SkipWithError("load failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
    removeFiles(path);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

// A middle game of 30 stones around the centre of a 15 x 15 board, with
// no five and a full candidate list.
std::unique_ptr<Position> middleGame() {
    initBoardTables();
    auto pos = std::make_unique<Position>();
    std::vector<Square> squares;
    for (int x = 3; x < 12; ++x)
        for (int y = 3; y < 12; ++y) squares.push_back(makeSquare(x, y));
    for (unsigned seed = 1;; ++seed) {
        resetPosition(*pos, 15);
        std::mt19937 rng(seed);
        std::shuffle(squares.begin(), squares.end(), rng);
        for (int i = 0; i < 30; ++i) makeMove(*pos, makeMoveWord(squares[i], i % 2 == 0 ? Color::X : Color::O));
        if (rootCandidates(*pos).size() >= 30) return pos;
    }
}

// The lookups of YXQUERYDATABASEALL: every candidate of a middle game.
void BM_QueryAllCandidates(benchmark::State& state) {
    const PositionDatabase database = filledDatabase("", kDatabaseRecords);
    const std::unique_ptr<Position> pos = middleGame();
    const std::vector<Move> moves(pos->moveHistory, pos->moveHistory + pos->stoneCount);
    for (auto _ : state) {
        const std::vector<Move> candidates = rootCandidates(*pos);
        benchmark::DoNotOptimize(storedCandidateResults(database, moves, candidates, 15, 15, Rule::ExactFive));
    }
    state.counters["candidates"] = static_cast<double>(rootCandidates(*pos).size());
}
BENCHMARK(BM_QueryAllCandidates)->Unit(benchmark::kMicrosecond);

// What the end of a search adds: its records built and inserted under the
// database's lock. Every iteration records a different game (the history of
// the position is rewritten; only the moves matter to the records), so each
// record is a new key inserted into the sorted array. Argument: lines reported.
void BM_RecordSearch(benchmark::State& state) {
    const std::string path = benchmarkFile();
    filledDatabase(path, kDatabaseRecords).saveFile();
    const std::unique_ptr<Position> pos = middleGame();
    std::vector<RootMove> rootMoves;
    for (const Move move : rootCandidates(*pos)) {
        rootMoves.emplace_back(move);
        rootMoves.back().score = static_cast<Value>(rootMoves.size());
    }
    const auto lines = static_cast<unsigned>(state.range(0));
    std::mt19937 rng(11);
    {
        AttachedDatabase attached;  // written back when it goes
        attached.attach(path);
        attached.setInUse(true);
        for (auto _ : state) {
            for (std::uint64_t i = 0; i < pos->stoneCount; ++i) {
                const Square sq = makeSquare(static_cast<int>(rng() % 15), static_cast<int>(rng() % 15));
                pos->moveHistory[i] = makeMoveWord(sq, i % 2 == 0 ? Color::X : Color::O);
            }
            attached.insert(recordSearch(*pos, rootMoves, lines, static_cast<int>(lines), 12, -kValueInfinite,
                                         kValueInfinite));
        }
    }
    removeFiles(path);
}
BENCHMARK(BM_RecordSearch)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
