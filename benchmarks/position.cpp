// Speed of the search's hot path on the position: makeMove + undoMove pairs
// (with and without the evaluation network) and key-only move + undo pairs,
// on middle-game positions.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "board/position.h"

namespace morrow {
namespace {

// The replies hold for the position exactly as stored, so whoever plays one must take it back
// before the next.
struct Setup {
    std::unique_ptr<Position> pos;
    std::vector<Move> replies;  // empty squares near the stones, for the side to move
};

// A game-like position: stones placed one by one next to earlier stones,
// colours alternating, then the candidate replies of the side to move.
Setup middleGame(int size, int stones, std::uint32_t seed, const NetworkWeights* network) {
    Setup s{std::make_unique<Position>(), {}};
    Position& pos = *s.pos;
    resetPosition(pos, size);
    useNetwork(pos, {.weights = network, .value = true});
    std::mt19937 rng(seed);
    makeMove(pos, makeMoveWord(makeSquare(size / 2, size / 2), Color::X));
    auto nearEmpty = [&pos]() {
        std::vector<Square> squares;
        for (int x = 0; x < int(pos.width); ++x)
            for (int y = 0; y < int(pos.height); ++y) {
                const Square sq = makeSquare(x, y);
                if (isEmptySquare(pos, sq) && isNear(currentState(pos), sq)) squares.push_back(sq);
            }
        return squares;
    };
    while (pos.stoneCount < std::uint64_t(stones)) {
        const std::vector<Square> squares = nearEmpty();
        const Square sq = squares[std::uniform_int_distribution<std::size_t>(0, squares.size() - 1)(rng)];
        makeMove(pos, makeMoveWord(sq, sideToMove(pos)));
    }
    const Color mover = sideToMove(pos);
    for (Square sq : nearEmpty()) s.replies.push_back(makeMoveWord(sq, mover));
    return s;
}

// The middle games of a board size, evaluated with the network given (none: the hand-written evaluation).
std::vector<Setup> middleGames(int size, const NetworkWeights* network = nullptr) {
    std::vector<Setup> setups;
    for (int stones = 15; stones <= 60; stones += 5)
        setups.push_back(middleGame(size, stones, std::uint32_t(stones * 31 + size), network));
    return setups;
}

void makeUndoPairs(benchmark::State& state, const NetworkWeights* network) {
    std::vector<Setup> setups = middleGames(int(state.range(0)), network);
    std::int64_t pairs = 0;
    for (auto _ : state) {
        for (Setup& s : setups)
            for (Move m : s.replies) {
                makeMove(*s.pos, m);
                benchmark::DoNotOptimize(currentState(*s.pos).evalSum);
                undoMove(*s.pos, moveSquare(m));
            }
        for (const Setup& s : setups) pairs += std::int64_t(s.replies.size());
    }
    state.counters["pairs/s"] = benchmark::Counter(double(pairs), benchmark::Counter::kIsRate);
}

void MakeUndo(benchmark::State& state) { makeUndoPairs(state, nullptr); }
BENCHMARK(MakeUndo)->Arg(15)->Arg(20);

// The same with the built-in network following every move (its vector code
// as the processor allows, or MORROW_SIMD=sse2).
void MakeUndoWithNetwork(benchmark::State& state) { makeUndoPairs(state, builtInNetwork()); }
BENCHMARK(MakeUndoWithNetwork)->Arg(15)->Arg(20);

// Same loop and same undoMove as MakeUndo, so the two rates compare directly; only the move call
// and the value read after it differ.
void KeyOnlyUndo(benchmark::State& state) {
    std::vector<Setup> setups = middleGames(int(state.range(0)));
    std::int64_t pairs = 0;
    for (auto _ : state) {
        for (Setup& s : setups)
            for (Move m : s.replies) {
                makeMoveKeyOnly(*s.pos, m);
                benchmark::DoNotOptimize(positionKey(*s.pos));
                undoMove(*s.pos, moveSquare(m));
            }
        for (const Setup& s : setups) pairs += std::int64_t(s.replies.size());
    }
    state.counters["pairs/s"] = benchmark::Counter(double(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(KeyOnlyUndo)->Arg(15)->Arg(20);

}  // namespace
}  // namespace morrow

BENCHMARK_MAIN();
