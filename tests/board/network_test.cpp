// The evaluation network: its weight file read and written back, files it
// must refuse, and the accumulators kept move by move against the ones
// counted afresh from the position.
#include "board/network.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "board/network_features.h"
#include "board/position.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

std::vector<std::byte> builtInFile() {
    const auto* bytes = reinterpret_cast<const std::byte*>(detail::kBuiltInNetworkFile);
    return {bytes, bytes + detail::kBuiltInNetworkFileSize};
}

TEST(NetworkWeights, TheBuiltInFileReadsAndWritesBackByteForByte) {
    ASSERT_NE(builtInNetwork(), nullptr);
    const std::vector<std::byte> file = builtInFile();
    auto weights = std::make_unique<NetworkWeights>();
    std::string error;
    ASSERT_TRUE(readNetworkWeights(file, *weights, error)) << error;
    const std::string written = networkWeightFile(*weights);
    ASSERT_EQ(written.size(), file.size());
    EXPECT_EQ(std::memcmp(written.data(), file.data(), file.size()), 0);
    EXPECT_NE(builtInNetwork()->rules & networkRuleBit(Rule::ExactFive), 0u);
}

TEST(NetworkWeights, RefusesFilesThatAreNotThisNetworkAndKeepsTheWeights) {
    const std::vector<std::byte> good = builtInFile();
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::byte> file = good;
        file[at] = std::byte{value};
        return file;
    };
    struct Case {
        const char* name;
        std::vector<std::byte> file;
        const char* reason;  // part of the error line
    };
    const Case cases[] = {
        {"empty", {}, "not a Morrow network"},
        {"header only", {good.begin(), good.begin() + 48}, "bytes"},
        {"cut short", {good.begin(), good.end() - 1}, "bytes"},
        {"one byte more", [&] { auto f = good; f.push_back(std::byte{0}); return f; }(), "bytes"},
        {"other magic", changed(0, 'X'), "not a Morrow network"},
        {"other version", changed(8, 2), "version"},
        {"other shape", changed(16, 64), "network is"},
        {"damaged weights", changed(good.size() - 7, static_cast<std::uint8_t>(std::to_integer<int>(good.back()) ^ 1)),
         "checksum"},
    };
    auto weights = std::make_unique<NetworkWeights>();
    std::string error;
    ASSERT_TRUE(readNetworkWeights(good, *weights, error));
    const std::string before = networkWeightFile(*weights);
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(readNetworkWeights(c.file, *weights, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(networkWeightFile(*weights), before) << c.name;
    }
}

// A copy of the built-in network that serves every rule, for the positions of a test.
class EveryRuleNetwork : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(builtInNetwork(), nullptr);
        *weights = *builtInNetwork();
        weights->rules =
            networkRuleBit(Rule::ExactFive) | networkRuleBit(Rule::Freestyle) | networkRuleBit(Rule::Renju);
    }

    // Both accumulators of the top state against those counted afresh.
    ::testing::AssertionResult accumulatorsAgree(const Position& pos) const {
        for (const Color mine : {Color::X, Color::O}) {
            NetworkFeatureCounts counts;
            countNetworkFeatures(pos, mine, counts);
            Accumulator fresh;
            accumulatorFromCounts(*weights, counts, fresh);
            const Accumulator& kept = currentState(pos).accumulators[sideIndex(mine)];
            if (std::memcmp(fresh.values, kept.values, sizeof fresh.values) != 0)
                return ::testing::AssertionFailure() << (mine == Color::X ? "X" : "O") << "'s accumulator after "
                                                     << pos.stoneCount << " stones";
        }
        return ::testing::AssertionSuccess();
    }

    // Every slot's codes as the features read them against those of its
    // window read afresh from the board: the features depend on the stones
    // alone.
    static ::testing::AssertionResult slotsAgreeWithTheBoard(const Position& pos) {
        const int dx[kDirectionCount] = {1, 0, 1, 1};
        const int dy[kDirectionCount] = {0, 1, -1, 1};
        for (int x = 0; x < static_cast<int>(pos.width); ++x)
            for (int y = 0; y < static_cast<int>(pos.height); ++y)
                for (int d = 0; d < kDirectionCount; ++d) {
                    int length = 1;  // a line of fewer than five cells is never classified
                    for (int s : {-1, 1})
                        for (int k = 1;; ++k) {
                            const int cx = x + s * k * dx[d], cy = y + s * k * dy[d];
                            if (cx < 0 || cy < 0 || cx >= int(pos.width) || cy >= int(pos.height)) break;
                            ++length;
                        }
                    if (length < 5) continue;
                    Window w = 0;
                    for (int k = 0; k < kWindowCells; ++k) {
                        const int cx = x + (k - kWindowCentre) * dx[d], cy = y + (k - kWindowCentre) * dy[d];
                        Color c = Color::Wall;
                        if (cx >= 0 && cy >= 0 && cx < int(pos.width) && cy < int(pos.height))
                            c = static_cast<Color>(pos.boardCells[makeSquare(cx, cy)] >> kMoveColorShift);
                        w = withWindowCell(w, k, c);
                    }
                    const PatternEntry fresh = lookupPattern(*pos.patternTables, w);
                    const PatternEntry& kept = pos.patternSlots[makeSquare(x, y)][d];
                    for (int side : {0, 1})
                        if (featureCode(fresh.code[side]) != featureCode(kept.code[side]))
                            return ::testing::AssertionFailure()
                                   << "square " << x << "," << y << " direction " << d << " side " << side << ": code "
                                   << int(kept.code[side]) << ", afresh " << int(fresh.code[side]);
                }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<NetworkWeights> weights = std::make_unique<NetworkWeights>();
};

// Random walks of stones, take-backs, passes and key-only moves under every
// rule, on square and rectangular boards, small and large: after every step
// the accumulators the moves kept equal those of the counts.
TEST_F(EveryRuleNetwork, AccumulatorsKeptMoveByMoveEqualTheCounts) {
    struct Board {
        int width, height;
    };
    std::mt19937 random(7);
    for (const Rule rule : {Rule::ExactFive, Rule::Freestyle, Rule::Renju}) {
        for (const Board board : {Board{15, 15}, Board{20, 20}, Board{9, 6}, Board{5, 5}}) {
            SCOPED_TRACE(::testing::Message() << "rule " << static_cast<int>(rule) << ", " << board.width << " x "
                                              << board.height);
            auto pos = test::newPosition(board.width, board.height, rule);
            useNetwork(*pos, weights.get());
            ASSERT_NE(pos->network, nullptr);
            ASSERT_TRUE(accumulatorsAgree(*pos));
            std::vector<Square> empty;
            for (int x = 0; x < board.width; ++x)
                for (int y = 0; y < board.height; ++y) empty.push_back(makeSquare(x, y));
            std::vector<Move> played;  // the stones and passes to take back, in order
            for (int step = 0; step < 400; ++step) {
                const int roll = static_cast<int>(random() % 10);
                if (roll < 2 && !played.empty()) {
                    const Move last = played.back();
                    played.pop_back();
                    if (last == kPassMove) {
                        undoNullMove(*pos);
                    } else {
                        undoMove(*pos, moveSquare(last));
                        empty.push_back(moveSquare(last));
                    }
                } else if (roll == 2) {
                    makeNullMove(*pos);
                    played.push_back(kPassMove);
                } else if (!empty.empty()) {
                    const std::size_t pick = random() % empty.size();
                    const Move move = makeMoveWord(empty[pick], sideToMove(*pos));
                    empty.erase(empty.begin() + static_cast<std::ptrdiff_t>(pick));
                    if (roll == 3) {
                        makeMoveKeyOnly(*pos, move);
                        completePendingMove(*pos);
                    } else {
                        makeMove(*pos, move);
                    }
                    played.push_back(move);
                }
                ASSERT_TRUE(accumulatorsAgree(*pos)) << "step " << step;
                ASSERT_TRUE(slotsAgreeWithTheBoard(*pos)) << "step " << step;
            }
        }
    }
}

// The cases the trainer wrote for the built-in weights (trainer/make_fixture.py):
// positions played stone by stone, and the value its integer network gives
// the side to move. The engine's accumulators must give the same value.
TEST(NetworkCases, TheEngineGivesTheTrainersValues) {
    std::ifstream cases(std::string(MORROW_TEST_DATA_DIR) + "/network_cases.txt");
    ASSERT_TRUE(cases.is_open());
    std::string line;
    ASSERT_TRUE(std::getline(cases, line));
    std::istringstream header(line);
    std::string hash, word;
    std::uint32_t checksum = 0;
    header >> hash >> word >> word >> std::hex >> checksum;
    ASSERT_NE(builtInNetwork(), nullptr);
    ASSERT_EQ(checksum, builtInNetwork()->checksum) << "the cases belong to other weights: make them anew";
    int checked = 0;
    while (std::getline(cases, line)) {
        std::istringstream position(line);
        int width = 0, height = 0, rule = 0;
        position >> word >> width >> height >> rule;
        ASSERT_EQ(word, "case");
        auto pos = test::newPosition(width, height, static_cast<Rule>(rule));
        useNetwork(*pos, builtInNetwork());
        int stones = 0;
        for (std::string stone; position >> stone; ++stones) {
            const std::size_t comma = stone.find(',');
            const Square sq = makeSquare(std::stoi(stone.substr(0, comma)), std::stoi(stone.substr(comma + 1)));
            makeMove(*pos, makeMoveWord(sq, stones % 2 == 0 ? Color::X : Color::O));
        }
        ASSERT_TRUE(std::getline(cases, line));
        std::istringstream expected(line);
        Value value = 0;
        expected >> word >> value;
        ASSERT_EQ(word, "expect");
        ASSERT_NE(pos->network, nullptr);
        const int mover = stones % 2 == 0 ? 0 : 1;
        const PlyState& state = currentState(*pos);
        EXPECT_EQ(networkValue(*pos->network, state.accumulators[mover], state.accumulators[mover ^ 1]), value)
            << stones << " stones";
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

// A rule whose network is none evaluates with the hand-written evaluation;
// the choice stays with the position through a reset and a change of rule,
// and a position that changes what evaluates it keeps its stones.
TEST(NetworkChoice, APositionEvaluatesWithItsOwnersChoiceForTheRulesItServes) {
    ASSERT_NE(builtInNetwork(), nullptr);
    auto weights = std::make_unique<NetworkWeights>(*builtInNetwork());
    weights->rules = networkRuleBit(Rule::Freestyle);
    EXPECT_EQ(test::newPosition(15, 15, Rule::Freestyle)->network, nullptr) << "hand-written until chosen";

    auto pos = test::newPosition(15, 15, Rule::ExactFive);
    makeMove(*pos, test::moveX(7, 7));
    makeMove(*pos, test::moveO(8, 8));
    useNetwork(*pos, weights.get());
    EXPECT_EQ(pos->network, nullptr);
    changeRule(*pos, Rule::Freestyle);
    EXPECT_EQ(pos->network, weights.get());
    resetPosition(*pos, 9, 9);
    EXPECT_EQ(pos->network, weights.get());
    makeMove(*pos, test::moveX(4, 4));
    useNetwork(*pos, nullptr);
    EXPECT_EQ(pos->network, nullptr);
    EXPECT_EQ(pos->stoneCount, 1u);
    EXPECT_EQ(cellAt(*pos, makeSquare(4, 4)), kColorBitsX);

    auto copy = test::newPosition(15, 15, Rule::ExactFive);
    useNetwork(*copy, weights.get());
    copyPosition(*copy, *pos);
    EXPECT_EQ(copy->network, weights.get()) << "a copy is evaluated as its own owner chose";
}

}  // namespace
}  // namespace morrow
