/*
 * Turns the bytes of a weight file into the struct the engine evaluates with, and a pooled sum
 * into a value through that struct. Loading finishes its checks before it touches the result, then
 * points the shape table into the file's bytes, copies the head into transposed arrays and stores
 * the vector kernels. One entry reads in place, as for the embedded file; the other first makes an
 * aligned copy that the weights own. Evaluation goes through the stored kernels, so weights must
 * be loaded before networkValue gets them.
 */
#include "board/network.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "board/network_kernels.h"
#include "platform/processor.h"

// The embedded weight file (cmake/built_in_network.cpp.in).
extern "C" const unsigned char morrowBuiltInNetworkFile[];
extern "C" const unsigned char morrowBuiltInNetworkFileEnd[];

namespace morrow {

static_assert(std::endian::native == std::endian::little, "the shape table is read in place from little-endian files");
// 364 x 365 / 2. The table's length in the file follows from this count, so a different count
// would move everything stored after the table.
static_assert(kShapeCount == 66430);

namespace {

constexpr char kMagic[8] = {'M', 'R', 'W', 'W', 'N', 'E', 'T', '1'};
constexpr std::uint32_t kVersion = 1;
// The pooled sum of a move's activation changes is gathered in 16 bits:
// at most 41 changes (40 squares and the stone's own) of at most Q each.
constexpr std::uint32_t kMaxQuantum = 32767 / (kMaxShapeChanges + 1);

// FNV-1a in 32 bits: xor first, then multiply, wrapping modulo 2^32. Swapping the two steps would
// give another hash and reject existing files.
std::uint32_t fnv1a(const std::byte* data, std::size_t size) {
    std::uint32_t hash = 0x811C9DC5u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<std::uint32_t>(data[i])) * 0x01000193u;
    return hash;
}

// Copies a T from an address of any alignment and moves the cursor past it. There is no bounds
// check: callers compare the file's size first.
template <typename T>
T readLittle(const std::byte*& at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// Reads count floats of the head into the rows of a transposed matrix: the
// file holds [unit][input], the engine [input][unit].
template <std::size_t Units>
void readTransposed(const std::byte*& at, float (*transposed)[Units], int units, int inputs) {
    // The loops follow the file's order, since each read advances the cursor. Columns from units
    // upwards are not written and keep the zeros the padding relies on.
    for (int unit = 0; unit < units; ++unit)
        for (int input = 0; input < inputs; ++input) transposed[input][unit] = readLittle<float>(at);
}

void readFloats(const std::byte*& at, float* values, int count) {
    for (int i = 0; i < count; ++i) values[i] = readLittle<float>(at);
}

// Whether the count floats from at are all finite.
bool allFinite(const std::byte* at, std::size_t count) {
    // The cursor is passed by value here, so the caller's position does not move.
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(readLittle<float>(at))) return false;
    return true;
}

// The policy rows of the kernels from wp, which is finite
// (NetworkWeights::policyRows).
void quantisePolicy(NetworkWeights& weights) {
    const int halfWidth = weights.halfWidth, channels = weights.channels();
    float largest = 0;
    for (int c = 0; c < channels; ++c) largest = std::max(largest, std::abs(weights.policyWeights[c]));
    // All-zero weights take a scale of 1 to avoid dividing by zero. With a largest weight of 0.5
    // the scale is 65534, and a weight of -0.25 becomes -16383.5, rounded to -16384.
    weights.policyQuantum = largest > 0 ? 32767.0f / largest : 1.0f;
    for (int c = 0; c < channels; ++c) {
        const auto row = static_cast<std::int16_t>(
            std::clamp<long>(std::lround(weights.policyWeights[c] * weights.policyQuantum), -32767, 32767));
        // X to move reads its own half first; O to move has the halves exchanged.
        weights.policyRows[0][c] = row;
        // With a half width of 16, channel 3 goes to 19 and channel 20 to 36 % 32 = 4.
        weights.policyRows[1][(c + halfWidth) % channels] = row;
    }
}

}  // namespace

bool readNetworkWeightsInPlace(std::span<const std::byte> file, NetworkWeights& weights, std::string& error) {
    // The size test comes first so that neither memcmp nor the header reads below run past a short
    // file.
    if (file.size() < kWeightFileHeaderBytes || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a Morrow window network weight file";
        return false;
    }
    // Eight magic bytes and eight four-byte fields make up the 40-byte header, so these reads must
    // keep the file's order.
    const std::byte* at = file.data() + sizeof kMagic;
    const auto version = readLittle<std::uint32_t>(at);
    const auto halfWidth = readLittle<std::uint32_t>(at);
    const auto hidden1 = readLittle<std::uint32_t>(at);
    const auto hidden2 = readLittle<std::uint32_t>(at);
    const auto quantum = readLittle<std::uint32_t>(at);
    const auto valuePerLogit = readLittle<float>(at);
    const auto rules = readLittle<std::uint32_t>(at);
    const auto flags = readLittle<std::uint32_t>(at);
    if (version != kVersion) {
        error = "weight file version " + std::to_string(version) + ", this engine reads version " +
                std::to_string(kVersion);
        return false;
    }
    const auto within = [](std::uint32_t value, std::uint32_t low, std::uint32_t high) {
        return value >= low && value <= high;
    };
    // These limits keep the later reads inside the fixed arrays of NetworkWeights and bound the
    // size computed below. A flag bit other than the policy one is refused, as it could not be
    // accounted for in that size.
    if ((halfWidth != 16 && halfWidth != 32) || !within(hidden1, 1, kMaxHiddenWidth) ||
        !within(hidden2, 1, kMaxHiddenWidth) || !within(quantum, 1, kMaxQuantum) ||
        (flags & ~kNetworkPolicyFlag) != 0) {
        error = "the weight file's network (H " + std::to_string(halfWidth) + ", K1 " + std::to_string(hidden1) +
                ", K2 " + std::to_string(hidden2) + ", Q " + std::to_string(quantum) + ", flags " +
                std::to_string(flags) + ") is not one this engine runs (H 16 or 32, K1 and K2 1 to " +
                std::to_string(kMaxHiddenWidth) + ", Q 1 to " + std::to_string(kMaxQuantum) + ", flags 0 or 1)";
        return false;
    }
    const std::size_t channels = 2 * std::size_t{halfWidth};
    // For H 16, K1 and K2 32 and no policy head: 1024 + 32 + 1024 + 32 + 32 + 1 = 2145 floats; a
    // policy head adds 33.
    const std::size_t headFloats = hidden1 * channels + hidden1 + hidden2 * hidden1 + hidden2 + hidden2 + 1 +
                                   ((flags & kNetworkPolicyFlag) != 0 ? channels + 1 : 0);
    const std::size_t tableBytes = sizeof(std::int16_t) * kShapeCount * halfWidth;
    const std::size_t expected = kWeightFileHeaderBytes + tableBytes + sizeof(float) * headFloats + sizeof(std::uint32_t);
    // An exact match rejects both truncated files and trailing bytes, and makes the reads from
    // here on stay in bounds.
    if (file.size() != expected) {
        error = "the weight file holds " + std::to_string(file.size()) + " bytes, its network needs " +
                std::to_string(expected);
        return false;
    }
    // The checksum is the last four bytes and covers everything before itself, the header
    // included.
    const std::size_t checked = expected - sizeof(std::uint32_t);
    const std::byte* stored = file.data() + checked;
    const std::uint32_t checksum = readLittle<std::uint32_t>(stored);
    if (fnv1a(file.data(), checked) != checksum) {
        error = "the weight file is damaged (its checksum does not match)";
        return false;
    }
    if (!(std::isfinite(valuePerLogit) && valuePerLogit > 0)) {
        error = "the weight file's value per logit is not a positive number";
        return false;
    }
    // The policy head, wp and bp, ends the floats.
    const std::size_t policyFloats = (flags & kNetworkPolicyFlag) != 0 ? channels + 1 : 0;
    // quantisePolicy rounds these with lround, which has no defined result for NaN or infinity.
    // Without a policy head the count is 0 and the test passes.
    if (!allFinite(file.data() + checked - sizeof(float) * policyFloats, policyFloats)) {
        error = "the weight file's policy head holds a weight that is not a finite number";
        return false;
    }

    // Zeroes the padding units and drops any bytes owned before, so owned and source must be set
    // after this call.
    weights = NetworkWeights{};
    weights.halfWidth = static_cast<int>(halfWidth);
    weights.hidden1Width = static_cast<int>(hidden1);
    weights.hidden2Width = static_cast<int>(hidden2);
    weights.quantum = static_cast<int>(quantum);
    weights.valuePerLogit = valuePerLogit;
    weights.rules = rules;
    weights.flags = flags;
    weights.checksum = checksum;
    weights.shapeTable = reinterpret_cast<const std::int16_t*>(file.data() + kWeightFileHeaderBytes);
    weights.kernels = networkKernelsFor(weights.halfWidth);
    // Skips the table, which stays in the file. The reads below share this cursor and must keep
    // the file's order.
    at = file.data() + kWeightFileHeaderBytes + tableBytes;
    readTransposed(at, weights.hidden1Weights, weights.hidden1Width, static_cast<int>(channels));
    readFloats(at, weights.hidden1Bias, weights.hidden1Width);
    readTransposed(at, weights.hidden2Weights, weights.hidden2Width, weights.hidden1Width);
    readFloats(at, weights.hidden2Bias, weights.hidden2Width);
    readFloats(at, weights.outputWeights, weights.hidden2Width);
    weights.outputBias = readLittle<float>(at);
    // Without a policy head policyQuantum stays 0, and policyLogit divides by it: test hasPolicy()
    // first.
    if ((flags & kNetworkPolicyFlag) != 0) {
        readFloats(at, weights.policyWeights, static_cast<int>(channels));
        weights.policyBias = readLittle<float>(at);
        quantisePolicy(weights);
    }
    return true;
}

bool readNetworkWeights(std::span<const std::byte> file, NetworkWeights& weights, std::string& error) {
    // The copy sits kWeightFilePlacement bytes into a 64-byte aligned block.
    constexpr std::size_t kAlignment = 64;
    // The file starts 24 bytes into the block, so its table starts at 24 + 40 = 64.
    auto* block = static_cast<std::byte*>(::operator new[](kWeightFilePlacement + file.size(), std::align_val_t{kAlignment}));
    // Memory from aligned new must go back through the aligned delete with the same alignment,
    // hence the custom deleter. It also frees the copy when reading fails.
    std::shared_ptr<const std::byte[]> owned(block, [](const std::byte* bytes) {
        ::operator delete[](const_cast<std::byte*>(bytes), std::align_val_t{kAlignment});
    });
    if (!file.empty()) std::memcpy(block + kWeightFilePlacement, file.data(), file.size());
    NetworkWeights read;
    if (!readNetworkWeightsInPlace({block + kWeightFilePlacement, file.size()}, read, error)) return false;
    read.owned = std::move(owned);
    // Moving keeps shapeTable valid, because it points into the heap block and not into the
    // struct.
    weights = std::move(read);
    return true;
}

std::uint64_t networkMemoryBytes(const NetworkWeights& weights) {
    const std::uint64_t tableFile = kWeightFileHeaderBytes + sizeof(std::int16_t) * std::uint64_t{kShapeCount} *
                                                                static_cast<std::uint64_t>(weights.halfWidth);
    return sizeof(NetworkWeights) + tableFile;
}

std::span<const std::byte> builtInNetworkFile() {
    return {reinterpret_cast<const std::byte*>(morrowBuiltInNetworkFile),
            static_cast<std::size_t>(morrowBuiltInNetworkFileEnd - morrowBuiltInNetworkFile)};
}

const NetworkWeights* builtInNetwork() {
    // Initialised once, even with concurrent first calls. A failure is remembered as null and not
    // retried; the weights are never freed, so the pointer may be kept.
    static const NetworkWeights* const weights = [] {
        auto* read = new NetworkWeights;
        std::string error;
        if (readNetworkWeightsInPlace(builtInNetworkFile(), *read, error)) return read;
        delete read;
        // The cast gives both returns the same type, which the lambda's deduced return type needs.
        return static_cast<NetworkWeights*>(nullptr);
    }();
    return weights;
}

const NetworkWeights* networkFor(const NetworkWeights* chosen, Rule rule) {
    return chosen && (chosen->rules & networkRuleBit(rule)) != 0 ? chosen : nullptr;
}

Value networkValue(const NetworkWeights& weights, const std::int32_t* pooled, bool xToMove, int squares) {
    // Brings each pooled channel to 0..1. With Q 500 and 225 squares, a sum of 22500 becomes 0.2.
    // squares must not be 0.
    const float scale = 1.0f / (static_cast<float>(weights.quantum) * static_cast<float>(squares));
    const float value = weights.kernels->logit(weights, pooled, xToMove, scale) * weights.valuePerLogit;
    // Far beyond any value the search keeps (it clamps further), and safe to
    // convert whatever the weights are.
    constexpr float kLimit = 30000;
    // Written as a negation so that NaN also ends here, before the conversion to Value.
    if (!(value > -kLimit)) return -static_cast<Value>(kLimit);
    if (!(value < kLimit)) return static_cast<Value>(kLimit);
    // The conversion truncates towards zero, so the half is added away from it: -2.6 becomes -3.1,
    // then -3.
    return static_cast<Value>(value < 0 ? value - 0.5f : value + 0.5f);  // to the nearest
}

const NetworkKernels* networkKernelsFor(int halfWidth) {
    // The choice is stored in the weights when they are read, so evaluation does not repeat this
    // test.
    return vectorLevel() == VectorLevel::Avx2 ? avx2NetworkKernels(halfWidth) : sse2NetworkKernels(halfWidth);
}

}  // namespace morrow
