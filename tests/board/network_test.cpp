// The evaluation network: weight files read and refused, and the per-square
// vectors, pooled sums and values the moves keep against a reference that
// reads the windows afresh from the stones, in both builds of the vector code.
#include "board/network.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board/evaluation.h"
#include "board/network_kernels.h"
#include "board/position.h"
#include "platform/processor.h"
#include "support/board_positions.h"

namespace morrow {
namespace {

// --- Weight files ---

struct FileShape {
    const char* name;
    int halfWidth = 16;
    int hidden1 = 32;
    int hidden2 = 32;
    int quantum = 512;
    int tableLimit = 256;  // table entries are drawn from -limit..limit
    std::uint32_t flags = 0;
};

template <typename T>
void append(std::vector<std::byte>& out, T value) {
    const auto* bytes = reinterpret_cast<const std::byte*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

std::uint32_t fnv1a(const std::vector<std::byte>& bytes, std::size_t size) {
    std::uint32_t hash = 0x811C9DC5u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ std::to_integer<std::uint32_t>(bytes[i])) * 0x01000193u;
    return hash;
}

void sealChecksum(std::vector<std::byte>& file) {
    const std::uint32_t checksum = fnv1a(file, file.size() - 4);
    std::memcpy(file.data() + file.size() - 4, &checksum, 4);
}

// A weight file of seeded random weights, serving every rule.
std::vector<std::byte> randomWeightFile(const FileShape& shape, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::byte> file;
    for (const char c : std::string("MRWWNET1")) file.push_back(static_cast<std::byte>(c));
    for (const int field : {1, shape.halfWidth, shape.hidden1, shape.hidden2, shape.quantum})
        append(file, static_cast<std::uint32_t>(field));
    append(file, 1000.0f);
    append(file, std::uint32_t{15});
    append(file, shape.flags);
    std::uniform_int_distribution<int> entry(-shape.tableLimit, shape.tableLimit);
    for (int i = 0; i < kShapeCount * shape.halfWidth; ++i) append(file, static_cast<std::int16_t>(entry(random)));
    const int channels = 2 * shape.halfWidth;
    const int floats = shape.hidden1 * channels + shape.hidden1 + shape.hidden2 * shape.hidden1 + 2 * shape.hidden2 +
                       1 + ((shape.flags & 1) != 0 ? channels + 1 : 0);
    std::uniform_real_distribution<float> weight(-1.0f, 1.0f);
    for (int i = 0; i < floats; ++i) append(file, weight(random));
    append(file, std::uint32_t{0});
    sealChecksum(file);
    return file;
}

const FileShape kShapes[] = {
    {"H16"},
    {"H32 with a policy head and narrow layers", 32, 24, 8, 512, 256, 1},
    // u wraps in 16 bits: the kept and the fresh sums must still agree.
    {"H16 of extreme entries and a policy head", 16, 32, 32, 799, 16000, 1},
};

// Weights read from a file, which they keep.
std::unique_ptr<NetworkWeights> weightsOf(const std::vector<std::byte>& file) {
    auto weights = std::make_unique<NetworkWeights>();
    std::string error;
    EXPECT_TRUE(readNetworkWeights(file, *weights, error)) << error;
    return weights;
}

// --- The reference: the network's definition read literally ---

constexpr int kDirections[kDirectionCount][2] = {{1, 0}, {0, 1}, {1, -1}, {1, 1}};

struct Reference {
    const std::vector<std::byte>& file;
    FileShape shape;

    const std::int16_t* table() const { return reinterpret_cast<const std::int16_t*>(file.data() + 40); }
    float head(std::size_t i) const {
        float v;
        const std::size_t at = 40 + 2 * std::size_t{kShapeCount} * shape.halfWidth + 4 * i;
        std::memcpy(&v, file.data() + at, 4);
        return v;
    }

    static int cellAt(const Position& pos, int x, int y) {
        return static_cast<int>(pos.boardCells[makeSquare(x, y)] >> kMoveColorShift);
    }
    // The side index reading outward from (x, y) by (dx, dy).
    static int side(const Position& pos, int x, int y, int dx, int dy, bool swapped) {
        static constexpr int kOffset[6] = {0, 1, 4, 13, 40, 121};
        int cells = 0, digits = 0, power = 1;
        for (int j = 1; j <= 5; ++j, ++cells, power *= 3) {
            const int cx = x + j * dx, cy = y + j * dy;
            if (cx < 0 || cy < 0 || cx >= static_cast<int>(pos.width) || cy >= static_cast<int>(pos.height)) break;
            int c = cellAt(pos, cx, cy);
            if (swapped && c != 0) c = 3 - c;
            digits += c * power;
        }
        return kOffset[cells] + digits;
    }
    static int id(int l, int r) { return std::max(l, r) * (std::max(l, r) + 1) / 2 + std::min(l, r); }

    std::vector<std::int16_t> vector(const Position& pos, int x, int y) const {
        const int h = shape.halfWidth;
        std::vector<std::int16_t> u(2 * h, 0);
        for (const auto& d : kDirections)
            for (const bool swapped : {false, true}) {
                const int shapeId = id(side(pos, x, y, -d[0], -d[1], swapped), side(pos, x, y, d[0], d[1], swapped));
                for (int c = 0; c < h; ++c)
                    u[(swapped ? h : 0) + c] =
                        static_cast<std::int16_t>(u[(swapped ? h : 0) + c] + table()[std::size_t(shapeId) * h + c]);
            }
        return u;
    }

    std::vector<std::int32_t> pooled(const Position& pos) const {
        std::vector<std::int32_t> p(2 * shape.halfWidth, 0);
        for (int x = 0; x < static_cast<int>(pos.width); ++x)
            for (int y = 0; y < static_cast<int>(pos.height); ++y) {
                if (cellAt(pos, x, y) != 0) continue;
                const std::vector<std::int16_t> u = vector(pos, x, y);
                for (std::size_t c = 0; c < u.size(); ++c) p[c] += std::clamp<int>(u[c], 0, shape.quantum);
            }
        return p;
    }

    // The policy logit of the empty square (x, y) for the side to move, in
    // double precision: wp . clamp(u, 0, Q) / Q in the mover's frame, + bp.
    double policy(const Position& pos, int x, int y) const {
        const int h = shape.halfWidth, f = 2 * h;
        const std::size_t wp =
            std::size_t(shape.hidden1) * (f + 1) + std::size_t(shape.hidden2) * (shape.hidden1 + 2) + 1;
        const std::vector<std::int16_t> u = vector(pos, x, y);
        double logit = head(wp + f);
        for (int c = 0; c < f; ++c) {
            const int channel = pos.xToMove ? c : (c + h) % f;
            logit += head(wp + c) * std::clamp<int>(u[channel], 0, shape.quantum) / double(shape.quantum);
        }
        return logit;
    }

    // The value for the side to move, in double precision.
    double value(const std::vector<std::int32_t>& p, bool xToMove, int squares) const {
        const int h = shape.halfWidth, f = 2 * h, k1 = shape.hidden1, k2 = shape.hidden2;
        std::vector<double> x(f);
        for (int i = 0; i < f; ++i) x[i] = p[xToMove ? i : (i + h) % f] / (double(shape.quantum) * squares);
        std::size_t at = 0;
        const auto layer = [&](const std::vector<double>& in, int units) {
            std::vector<double> out(units);
            const std::size_t bias = at + std::size_t(units) * in.size();
            for (int j = 0; j < units; ++j) {
                double sum = head(bias + j);
                for (std::size_t i = 0; i < in.size(); ++i) sum += head(at + j * in.size() + i) * in[i];
                out[j] = std::clamp(sum, 0.0, 1.0);
            }
            at = bias + units;
            return out;
        };
        const std::vector<double> h1 = layer(x, k1);
        const std::vector<double> h2 = layer(h1, k2);
        double z = head(at + k2);
        for (int k = 0; k < k2; ++k) z += head(at + k) * h2[k];
        return z * 1000.0;
    }
};

// --- Random play ---

// Walks of stones, take-backs, passes and key-only moves (completed, or
// taken back as they are) under the position's rule; check runs after
// every step on a position whose top state is complete.
template <class Check>
void randomWalk(Position& pos, std::uint32_t seed, int steps, Check check) {
    std::mt19937 random(seed);
    std::vector<Square> empty;
    for (int x = 0; x < static_cast<int>(pos.width); ++x)
        for (int y = 0; y < static_cast<int>(pos.height); ++y) empty.push_back(makeSquare(x, y));
    std::vector<Move> played;  // the stones and passes to take back, in order
    for (int step = 0; step < steps; ++step) {
        const int roll = static_cast<int>(random() % 10);
        if (roll < 2 && !played.empty()) {
            const Move last = played.back();
            played.pop_back();
            if (last == kPassMove) {
                undoNullMove(pos);
            } else {
                undoMove(pos, moveSquare(last));
                empty.push_back(moveSquare(last));
            }
        } else if (roll == 2) {
            makeNullMove(pos);
            played.push_back(kPassMove);
        } else if (!empty.empty()) {
            const std::size_t pick = random() % empty.size();
            const Move move = makeMoveWord(empty[pick], pos.xToMove ? Color::X : Color::O);
            if (roll == 4) {  // looked at through the table only, and left
                makeMoveKeyOnly(pos, move);
                undoMove(pos, moveSquare(move));
            } else {
                empty.erase(empty.begin() + static_cast<std::ptrdiff_t>(pick));
                if (roll == 3) {
                    makeMoveKeyOnly(pos, move);
                    completePendingMove(pos);
                } else {
                    makeMove(pos, move);
                }
                played.push_back(move);
            }
        }
        check(step);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

struct Board {
    int width, height;
};

// The largest difference rounding wp to the kernels' rows makes to a
// logit: half a step of the rows for each channel, whose activation is at
// most 1 (and a little for the float division).
double policyTolerance(const NetworkWeights& weights) {
    return 0.5 * weights.channels() / weights.policyQuantum + 1e-4;
}

// The empty squares with their policy scores, as the move picker asks them.
std::vector<ScoredMove> emptySquarePolicies(const Position& pos) {
    std::vector<ScoredMove> items;
    for (int x = 0; x < static_cast<int>(pos.width); ++x)
        for (int y = 0; y < static_cast<int>(pos.height); ++y)
            if (isEmptySquare(pos, makeSquare(x, y))) items.push_back({static_cast<Move>(makeSquare(x, y)), 0});
    scorePolicy(pos, items.data(), static_cast<int>(items.size()));
    return items;
}

// The policy score of every empty square against the reference's logit.
::testing::AssertionResult policyAgreesWithReference(const Position& pos, const Reference& reference) {
    const NetworkWeights& weights = *pos.policyNetwork;
    for (const ScoredMove& item : emptySquarePolicies(pos)) {
        const Square sq = moveSquare(item.move);
        const double expected = reference.policy(pos, squareX(sq), squareY(sq));
        const float logit = policyLogit(weights, item.score);
        if (!(std::abs(logit - expected) <= policyTolerance(weights)))
            return ::testing::AssertionFailure() << "the policy of " << squareX(sq) << "," << squareY(sq) << " is "
                                                 << logit << ", afresh " << expected;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult agreesWithReference(const Position& pos, const Reference& reference) {
    if (!pos.network)
        return pos.policyNetwork ? policyAgreesWithReference(pos, reference) : ::testing::AssertionSuccess();
    const int channels = 2 * reference.shape.halfWidth;
    const std::vector<std::int32_t> fresh = reference.pooled(pos);
    const std::int32_t* kept = currentState(pos).pooled;
    for (int c = 0; c < channels; ++c)
        if (kept[c] != fresh[c])
            return ::testing::AssertionFailure() << "pooled channel " << c << " is " << kept[c] << ", afresh "
                                                 << fresh[c] << " (" << pos.stoneCount << " stones)";
    for (int x = 0; x < static_cast<int>(pos.width); ++x)
        for (int y = 0; y < static_cast<int>(pos.height); ++y) {
            const Square sq = makeSquare(x, y);
            if (!isEmptySquare(pos, sq)) continue;
            const std::vector<std::int16_t> u = reference.vector(pos, x, y);
            if (std::memcmp(u.data(), pos.squareVectors[sq].values, sizeof(std::int16_t) * channels) != 0)
                return ::testing::AssertionFailure() << "the vector of " << x << "," << y << " differs from afresh";
        }
    const int squares = static_cast<int>(pos.width * pos.height);
    const double expected = reference.value(fresh, pos.xToMove != 0, squares);
    const Value value = networkValue(*pos.network, kept, pos.xToMove != 0, squares);
    if (std::abs(value - expected) > 1.0)
        return ::testing::AssertionFailure() << "value " << value << ", afresh " << expected;
    return pos.policyNetwork ? policyAgreesWithReference(pos, reference) : ::testing::AssertionSuccess();
}

// After every make, take-back, pass and completion, under every rule (and
// once the rule changes), on
// square and rectangular boards, small and large, for networks of either
// width: the kept vectors of the empty squares, the pooled sum, the value
// and, with a policy head, every empty square's policy equal those computed
// afresh, and so does the policy of a network that serves its policy
// alone, which reads the windows.
TEST(WindowNetwork, KeptSumsEqualTheSumsAfresh) {
    for (const FileShape& shape : kShapes) {
        const std::vector<std::byte> file = randomWeightFile(shape, 11);
        const auto weights = weightsOf(file);
        ASSERT_NE(weights->kernels, nullptr);
        const Reference reference{file, shape};
        for (const Rule rule : {Rule::ExactFive, Rule::Freestyle, Rule::Renju, Rule::Caro})
            for (const Board board : {Board{15, 15}, Board{20, 20}, Board{9, 6}, Board{5, 5}}) {
                SCOPED_TRACE(::testing::Message() << shape.name << ", rule " << static_cast<int>(rule) << ", "
                                                  << board.width << " x " << board.height);
                auto pos = test::newPosition(board.width, board.height, rule);
                const bool policyAlone = weights->hasPolicy() && rule == Rule::Renju;
                useNetwork(*pos, {.weights = weights.get(), .value = !policyAlone, .policy = true});
                ASSERT_EQ(pos->network, policyAlone ? nullptr : weights.get());
                ASSERT_EQ(pos->policyNetwork, weights->hasPolicy() ? weights.get() : nullptr);
                ASSERT_TRUE(agreesWithReference(*pos, reference));
                randomWalk(*pos, 7, board.width == 20 ? 150 : 250,
                           [&](int step) { ASSERT_TRUE(agreesWithReference(*pos, reference)) << "step " << step; });
                // The stones replayed under another rule start the network afresh.
                changeRule(*pos, rule == Rule::ExactFive ? Rule::Renju : Rule::ExactFive);
                ASSERT_TRUE(agreesWithReference(*pos, reference)) << "after a change of rule";
            }
    }
}

// The SSE2 and the AVX2 code keep the same integers and give the same
// floats; the policy read from the kept vectors and from the windows is
// the same in both.
TEST(WindowNetwork, TheSse2AndTheAvx2CodeAgreeToTheBit) {
    if (vectorLevel() != VectorLevel::Avx2) GTEST_SKIP() << "this processor (or MORROW_SIMD) leaves out AVX2";
    for (const FileShape& shape : kShapes) {
        const std::vector<std::byte> file = randomWeightFile(shape, 5);
        auto sse2 = weightsOf(file), avx2 = weightsOf(file);
        sse2->kernels = sse2NetworkKernels(shape.halfWidth);
        avx2->kernels = avx2NetworkKernels(shape.halfWidth);
        for (const Board board : {Board{15, 15}, Board{20, 20}, Board{7, 12}}) {
            SCOPED_TRACE(::testing::Message() << shape.name << ", " << board.width << " x " << board.height);
            // Positions 0 and 1 keep the network (SSE2, AVX2), 2 and 3 use its
            // policy alone.
            std::unique_ptr<Position> pos[4];
            const NetworkWeights* weights[2] = {sse2.get(), avx2.get()};
            for (int k = 0; k < 4; ++k) {
                pos[k] = test::newPosition(board.width, board.height);
                useNetwork(*pos[k], {.weights = weights[k % 2], .value = k < 2, .policy = true});
            }
            // The same walk on all; after every step the vectors (by their
            // checksum), the pooled sum, the logit and the policy.
            std::vector<std::uint32_t> vectors[2];
            std::vector<std::vector<std::int32_t>> pooled[2];
            std::vector<float> logits[2];
            std::vector<std::int32_t> policies[4];  // of the empty squares, step after step
            for (int k = 0; k < 4; ++k)
                randomWalk(*pos[k], 3, 400, [&](int) {
                    if (shape.flags != 0)
                        for (const ScoredMove& item : emptySquarePolicies(*pos[k])) policies[k].push_back(item.score);
                    if (k >= 2) return;
                    std::vector<std::byte> bytes(sizeof pos[k]->squareVectors);
                    std::memcpy(bytes.data(), pos[k]->squareVectors, bytes.size());
                    vectors[k].push_back(fnv1a(bytes, bytes.size()));
                    const std::int32_t* p = currentState(*pos[k]).pooled;
                    pooled[k].emplace_back(p, p + 2 * shape.halfWidth);
                    logits[k].push_back(weights[k]->kernels->logit(*weights[k], p, pos[k]->xToMove != 0, 1e-4f));
                });
            ASSERT_EQ(vectors[0], vectors[1]);
            ASSERT_EQ(pooled[0], pooled[1]);
            for (int k = 1; k < 4; ++k) ASSERT_EQ(policies[k], policies[0]) << "position " << k;
            ASSERT_EQ(logits[0].size(), logits[1].size());
            EXPECT_EQ(std::memcmp(logits[0].data(), logits[1].data(), sizeof(float) * logits[0].size()), 0);
        }
    }
}

// --- The trainer's cases ---

// The positions the trainer wrote with its own reading of the network
// (trainer/make_fixture.py; the file's head describes it): the pooled sums
// in the mover's frame exactly, the value within 0.5 and, where a case has
// one, the policy of every empty square within what rounding wp to the
// kernels' rows allows and 0.001 more. A case's policy line, optional and
// after its `case` line, is
//     policy x,y:score x,y:score ...
// with one `x,y:score` for each empty square of the position, in any order:
// the square's policy logit for the side to move, wp . clamp(u, 0, Q) / Q
// + bp with u in the mover's frame (at least four decimals). Files without
// such lines check no policy. The policy is checked as a position that keeps
// the network for its value reads it (from the vectors it keeps) and as one
// that keeps it for the policy alone (from the squares' windows).
void checkTrainersCases(const std::string& fileName, bool withPolicies) {
    const std::string folder = MORROW_TEST_DATA_DIR;
    std::ifstream cases(folder + "/" + fileName);
    if (!cases.is_open()) GTEST_SKIP() << "the trainer's " << fileName << " is not in tests/data";
    std::unique_ptr<NetworkWeights> weights;
    std::unique_ptr<Position> pos, policyAlone;
    int checked = 0, policiesChecked = 0;
    for (std::string line; std::getline(cases, line);) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "weights") {
            std::string name, checksum;
            fields >> name >> checksum;
            std::ifstream file(folder + "/" + name, std::ios::binary);
            ASSERT_TRUE(file.is_open()) << name;
            const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            weights = std::make_unique<NetworkWeights>();
            std::string error;
            ASSERT_TRUE(readNetworkWeights({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}, *weights,
                                           error))
                << error;
            ASSERT_EQ(weights->checksum, std::stoul(checksum, nullptr, 16));
            weights->rules = networkRuleBit(Rule::ExactFive);
        } else if (word == "case") {
            ASSERT_NE(weights, nullptr) << "a case before the weights line";
            int width = 0, height = 0, stones = 0;
            fields >> width >> height >> stones;
            pos = test::newPosition(width, height);
            policyAlone = test::newPosition(width, height);
            useNetwork(*pos, {.weights = weights.get(), .value = true, .policy = true});
            useNetwork(*policyAlone, {.weights = weights.get(), .policy = true});
            for (int k = 0; k < stones; ++k) {
                std::string stone;
                fields >> stone;
                const std::size_t comma = stone.find(',');
                const Square sq = makeSquare(std::stoi(stone.substr(0, comma)), std::stoi(stone.substr(comma + 1)));
                makeMove(*pos, makeMoveWord(sq, k % 2 == 0 ? Color::X : Color::O));
                makeMove(*policyAlone, makeMoveWord(sq, k % 2 == 0 ? Color::X : Color::O));
            }
        } else if (word == "pooled") {
            ASSERT_NE(pos, nullptr);
            const int h = weights->halfWidth;
            const std::int32_t* pooled = currentState(*pos).pooled;
            for (int c = 0; c < 2 * h; ++c) {
                std::int32_t expected = 0;
                fields >> expected;
                const int channel = pos->xToMove ? c : (c + h) % (2 * h);  // the mover's frame
                ASSERT_EQ(pooled[channel], expected) << line << ": channel " << c << " of " << pos->stoneCount << " stones";
            }
        } else if (word == "value") {
            ASSERT_NE(pos, nullptr);
            double expected = 0;
            fields >> expected;
            const int squares = static_cast<int>(pos->width * pos->height);
            const float scale = 1.0f / (static_cast<float>(weights->quantum) * static_cast<float>(squares));
            const float value =
                weights->kernels->logit(*weights, currentState(*pos).pooled, pos->xToMove != 0, scale) *
                weights->valuePerLogit;
            EXPECT_NEAR(value, expected, 0.5) << pos->width << " x " << pos->height << ", " << pos->stoneCount
                                              << " stones";
            EXPECT_NEAR(networkValue(*weights, currentState(*pos).pooled, pos->xToMove != 0, squares), expected, 1.0);
            ++checked;
        } else if (word == "policy") {
            ASSERT_NE(pos, nullptr);
            ASSERT_TRUE(weights->hasPolicy()) << "a policy line for weights without a policy head";
            std::vector<ScoredMove> items;
            std::vector<double> expected;
            for (std::string entry; fields >> entry;) {
                int x = -1, y = -1;
                double score = 0;
                ASSERT_EQ(std::sscanf(entry.c_str(), "%d,%d:%lf", &x, &y, &score), 3) << entry;
                ASSERT_TRUE(x >= 0 && y >= 0 && x < static_cast<int>(pos->width) && y < static_cast<int>(pos->height))
                    << entry;
                ASSERT_TRUE(isEmptySquare(*pos, makeSquare(x, y))) << entry << " is not empty";
                items.push_back({static_cast<Move>(makeSquare(x, y)), 0});
                expected.push_back(score);
            }
            EXPECT_EQ(items.size(), pos->width * pos->height - pos->stoneCount) << "one score for each empty square";
            for (const Position* scored : {pos.get(), policyAlone.get()}) {
                std::vector<ScoredMove> scores = items;
                scorePolicy(*scored, scores.data(), static_cast<int>(scores.size()));
                for (std::size_t k = 0; k < scores.size(); ++k)
                    EXPECT_NEAR(policyLogit(*weights, scores[k].score), expected[k], policyTolerance(*weights) + 1e-3)
                        << squareX(moveSquare(scores[k].move)) << "," << squareY(moveSquare(scores[k].move)) << " of "
                        << pos->stoneCount << " stones" << (scored->network ? "" : ", policy alone");
            }
            ++policiesChecked;
        }
    }
    EXPECT_GE(checked, 10);
    EXPECT_EQ(policiesChecked, withPolicies ? checked : 0) << "a policy line for every case of " << fileName;
}

TEST(NetworkCases, TheEngineGivesTheTrainersSumsAndValues) { checkTrainersCases("window_network_cases.txt", false); }

TEST(NetworkCases, TheEngineGivesTheTrainersPolicies) { checkTrainersCases("window_policy_cases.txt", true); }

// --- The weight file ---

TEST(WeightFile, TheBuiltInOneServesExactFiveWithItsTableOnA64ByteBoundary) {
    const std::span<const std::byte> file = builtInNetworkFile();
    EXPECT_LE(file.size(), std::size_t{6} << 20);
    const NetworkWeights* builtIn = builtInNetwork();
    ASSERT_NE(builtIn, nullptr);
    EXPECT_NE(builtIn->rules & networkRuleBit(Rule::ExactFive), 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(builtIn->shapeTable) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<const std::byte*>(builtIn->shapeTable), file.data() + kWeightFileHeaderBytes);
    EXPECT_EQ(builtIn->kernels, networkKernelsFor(builtIn->halfWidth));
}

TEST(WeightFile, RefusesFilesThatAreNotThisNetworkInOneLineAndKeepsTheWeights) {
    const std::vector<std::byte> good = randomWeightFile(kShapes[1], 1);
    const auto changed = [&](std::size_t at, std::uint32_t value, bool reseal) {
        std::vector<std::byte> file = good;
        std::memcpy(file.data() + at, &value, sizeof value);
        if (reseal) sealChecksum(file);
        return file;
    };
    struct Case {
        const char* name;
        std::vector<std::byte> file;
        const char* reason;  // part of the error line
    };
    std::vector<std::byte> longer = good;
    longer.insert(longer.end() - 4, std::byte{0});
    sealChecksum(longer);
    std::vector<std::byte> damaged = good;
    damaged[good.size() / 2] ^= std::byte{1};
    const Case cases[] = {
        {"empty", {}, "not a Morrow window network"},
        {"header only", {good.begin(), good.begin() + 40}, "bytes"},
        {"cut short", {good.begin(), good.end() - 1}, "bytes"},
        {"one byte more", longer, "bytes"},
        {"other magic", changed(0, 0x4E4E4E4E, true), "not a Morrow window network"},
        {"other version", changed(8, 2, true), "version"},
        {"a half width of 24", changed(12, 24, true), "not one this engine runs"},
        {"no first hidden layer", changed(16, 0, true), "not one this engine runs"},
        {"a second hidden layer of 65", changed(20, 65, true), "not one this engine runs"},
        {"Q beyond what a move's sum holds", changed(24, 800, true), "not one this engine runs"},
        {"no value per logit", changed(28, 0, true), "value per logit"},
        {"an unknown flag", changed(36, 3, true), "not one this engine runs"},
        {"a policy bias that is no number", changed(good.size() - 8, 0x7FC00000, true), "policy head"},
        {"an infinite policy weight", changed(good.size() - 12, 0x7F800000, true), "policy head"},
        {"damaged table", damaged, "checksum"},
    };
    auto weights = weightsOf(randomWeightFile(kShapes[0], 2));
    const std::uint32_t before = weights->checksum;
    const std::int16_t* table = weights->shapeTable;
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(readNetworkWeights(c.file, *weights, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(weights->checksum, before) << c.name;
        EXPECT_EQ(weights->shapeTable, table) << c.name;
    }
}

// A rule whose network is none evaluates with the hand-written evaluation.
TEST(NetworkChoice, RulesTheWeightsDoNotServeHaveNoNetwork) {
    ASSERT_NE(builtInNetwork(), nullptr);
    auto weights = std::make_unique<NetworkWeights>(*builtInNetwork());
    weights->rules = networkRuleBit(Rule::Freestyle);
    EXPECT_EQ(test::newPosition(15, 15, Rule::Freestyle)->network, nullptr) << "hand-written until chosen";

    auto pos = test::newPosition(15, 15, Rule::ExactFive);
    makeMove(*pos, test::moveX(7, 7));
    makeMove(*pos, test::moveO(8, 8));
    useNetwork(*pos, {.weights = weights.get(), .value = true});
    EXPECT_EQ(pos->network, nullptr);
    changeRule(*pos, Rule::Freestyle);
    EXPECT_EQ(pos->network, weights.get());
    resetPosition(*pos, 9, 9);
    EXPECT_EQ(pos->network, weights.get());
    makeMove(*pos, test::moveX(4, 4));
    useNetwork(*pos, {});
    EXPECT_EQ(pos->network, nullptr);
    EXPECT_EQ(pos->stoneCount, 1u);
    EXPECT_EQ(cellAt(*pos, makeSquare(4, 4)), kColorBitsX);

    auto copy = test::newPosition(15, 15, Rule::ExactFive);
    useNetwork(*copy, {.weights = weights.get(), .value = true});
    copyPosition(*copy, *pos);
    EXPECT_EQ(copy->network, weights.get()) << "a copy is evaluated as its own owner chose";
}

// The value, the policy, both or neither: the network kept is the value's,
// the position's value without it is the hand-written evaluation's, and the
// policy serves with the network kept or without it.
TEST(NetworkChoice, ThePositionUsesTheNetworkForItsValueItsPolicyOrBoth) {
    const std::vector<std::byte> file = randomWeightFile(kShapes[1], 4);
    const auto withPolicy = weightsOf(file);
    const auto without = weightsOf(randomWeightFile(kShapes[0], 4));
    struct Case {
        const char* name;
        NetworkUse use;
        const NetworkWeights* network;  // kept, for the value
        const NetworkWeights* policy;
    };
    const Case cases[] = {
        {"none", {}, nullptr, nullptr},
        {"value and policy", {withPolicy.get(), true, true}, withPolicy.get(), withPolicy.get()},
        {"value alone", {withPolicy.get(), true, false}, withPolicy.get(), nullptr},
        {"policy alone", {withPolicy.get(), false, true}, nullptr, withPolicy.get()},
        {"neither", {withPolicy.get(), false, false}, nullptr, nullptr},
        {"the policy of weights without one", {without.get(), false, true}, nullptr, nullptr},
        {"value, and the policy of weights without one", {without.get(), true, true}, without.get(), nullptr},
    };
    const Reference reference{file, kShapes[1]};
    auto handWritten = test::newPosition(15, 15);
    auto pos = test::newPosition(15, 15);
    for (const auto& stone : {test::moveX(7, 7), test::moveO(8, 8), test::moveX(6, 8)}) {
        makeMove(*handWritten, stone);
        makeMove(*pos, stone);
    }
    // From each choice to the next, so that a network already kept is kept on.
    for (const Case& c : cases) {
        useNetwork(*pos, c.use);
        EXPECT_EQ(pos->network, c.network) << c.name;
        EXPECT_EQ(pos->policyNetwork, c.policy) << c.name;
        EXPECT_EQ(pos->stoneCount, 3u) << c.name;
        if (!c.network) {
            EXPECT_EQ(evaluate(*pos), evaluate(*handWritten)) << c.name;
        }
        if (c.network == withPolicy.get() || c.policy) {
            EXPECT_TRUE(agreesWithReference(*pos, reference)) << c.name;
        }
    }
}

}  // namespace
}  // namespace morrow
