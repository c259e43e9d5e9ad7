#include "board/network.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace morrow {

namespace {

constexpr char kMagic[8] = {'M', 'O', 'R', 'R', 'O', 'W', 'N', 'N'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 48;

// The payload of this network's shape, in the file's order.
constexpr std::size_t kPayloadBytes =
    sizeof(std::int16_t) * kNetworkFeatureCount * kAccumulatorWidth  // W1
    + sizeof(std::int16_t) * kAccumulatorWidth                        // B1
    + sizeof(std::int8_t) * kHidden1Width * 2 * kAccumulatorWidth     // W2
    + sizeof(std::int32_t) * kHidden1Width                            // B2
    + sizeof(std::int8_t) * kHidden2Width * kHidden1Width             // W3
    + sizeof(std::int32_t) * kHidden2Width                            // B3
    + sizeof(std::int16_t) * kHidden2Width                            // W4
    + sizeof(std::int32_t);                                           // B4

std::uint32_t fnv1a(const std::byte* data, std::size_t size) {
    std::uint32_t hash = 0x811C9DC5u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<std::uint32_t>(data[i])) * 0x01000193u;
    return hash;
}

// Little-endian reads and writes of the file's fields.
template <typename T>
T readLittle(const std::byte*& at) {
    std::make_unsigned_t<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::make_unsigned_t<T>>(at[i]) << (8 * i);
    at += sizeof(T);
    return static_cast<T>(bits);
}

template <typename T>
void writeLittle(std::string& out, T value) {
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

template <typename Stored, typename Held>
void readArray(const std::byte*& at, Held* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) values[i] = static_cast<Held>(readLittle<Stored>(at));
}

template <typename Stored, typename Held>
void writeArray(std::string& out, const Held* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) writeLittle(out, static_cast<Stored>(values[i]));
}

// The payload's arrays in file order, each handed to visit with a value of
// the type it is stored as, its first element and its count: reading and
// writing a weight file go through this one list, so they cannot disagree.
template <class Weights, class Visit>
void forEachPayloadArray(Weights& weights, Visit visit) {
    visit(std::int16_t{}, &weights.featureWeights[0][0], std::size_t{kNetworkFeatureCount} * kAccumulatorWidth);
    visit(std::int16_t{}, weights.featureBias, std::size_t{kAccumulatorWidth});
    visit(std::int8_t{}, &weights.hidden1Weights[0][0], std::size_t{kHidden1Width} * 2 * kAccumulatorWidth);
    visit(std::int32_t{}, weights.hidden1Bias, std::size_t{kHidden1Width});
    visit(std::int8_t{}, &weights.hidden2Weights[0][0], std::size_t{kHidden2Width} * kHidden1Width);
    visit(std::int32_t{}, weights.hidden2Bias, std::size_t{kHidden2Width});
    visit(std::int16_t{}, weights.outputWeights, std::size_t{kHidden2Width});
    visit(std::int32_t{}, &weights.outputBias, std::size_t{1});
}

}  // namespace

const NetworkWeights* builtInNetwork() {
    static const NetworkWeights* const weights = [] {
        auto* read = new NetworkWeights;
        std::string error;
        const auto* bytes = reinterpret_cast<const std::byte*>(detail::kBuiltInNetworkFile);
        if (readNetworkWeights({bytes, detail::kBuiltInNetworkFileSize}, *read, error)) return read;
        delete read;
        return static_cast<NetworkWeights*>(nullptr);
    }();
    return weights;
}

const NetworkWeights* networkFor(const NetworkWeights* chosen, Rule rule) {
    return chosen && (chosen->rules & networkRuleBit(rule)) != 0 ? chosen : nullptr;
}

bool readNetworkWeights(std::span<const std::byte> file, NetworkWeights& weights, std::string& error) {
    if (file.size() < kHeaderBytes || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a Morrow network weight file";
        return false;
    }
    const std::byte* at = file.data() + sizeof kMagic;
    const auto version = readLittle<std::uint32_t>(at);
    const auto features = readLittle<std::uint32_t>(at);
    const auto width = readLittle<std::uint32_t>(at);
    const auto hidden1 = readLittle<std::uint32_t>(at);
    const auto hidden2 = readLittle<std::uint32_t>(at);
    const auto valuePerLogit = readLittle<std::int32_t>(at);
    const auto rules = readLittle<std::uint32_t>(at);
    const auto payloadBytes = readLittle<std::uint32_t>(at);
    const auto checksum = readLittle<std::uint32_t>(at);
    if (version != kVersion) {
        error = "weight file version " + std::to_string(version) + ", this engine reads version " +
                std::to_string(kVersion);
        return false;
    }
    if (features != kNetworkFeatureCount || width != kAccumulatorWidth || hidden1 != kHidden1Width ||
        hidden2 != kHidden2Width) {
        error = "the weight file's network is " + std::to_string(features) + "-" + std::to_string(width) + "-" +
                std::to_string(hidden1) + "-" + std::to_string(hidden2) + ", this engine's is " +
                std::to_string(kNetworkFeatureCount) + "-" + std::to_string(kAccumulatorWidth) + "-" +
                std::to_string(kHidden1Width) + "-" + std::to_string(kHidden2Width);
        return false;
    }
    if (payloadBytes != kPayloadBytes || file.size() != kHeaderBytes + kPayloadBytes) {
        error = "the weight file holds " + std::to_string(file.size()) + " bytes, its network needs " +
                std::to_string(kHeaderBytes + kPayloadBytes);
        return false;
    }
    const std::byte* payload = file.data() + kHeaderBytes;
    if (fnv1a(payload, kPayloadBytes) != checksum) {
        error = "the weight file is damaged (its checksum does not match)";
        return false;
    }
    if (valuePerLogit <= 0) {
        error = "the weight file's value per logit is not positive";
        return false;
    }

    at = payload;
    forEachPayloadArray(weights, [&at](auto stored, auto* values, std::size_t count) {
        readArray<decltype(stored)>(at, values, count);
    });
    std::fill(std::begin(weights.featureWeights[kNoFeature]), std::end(weights.featureWeights[kNoFeature]),
              std::int16_t{0});
    for (int i = 0; i < 2 * kAccumulatorWidth; ++i)
        for (int j = 0; j < kHidden1Width; ++j) weights.hidden1ByPair[i / 2][2 * j + i % 2] = weights.hidden1Weights[j][i];
    for (int i = 0; i < kHidden1Width; ++i)
        for (int j = 0; j < kHidden2Width; ++j) weights.hidden2ByPair[i / 2][2 * j + i % 2] = weights.hidden2Weights[j][i];
    weights.valuePerLogit = valuePerLogit;
    weights.rules = rules;
    weights.checksum = checksum;
    return true;
}

std::string networkWeightFile(const NetworkWeights& weights) {
    std::string payload;
    forEachPayloadArray(weights, [&payload](auto stored, const auto* values, std::size_t count) {
        writeArray<decltype(stored)>(payload, values, count);
    });

    std::string file(kMagic, sizeof kMagic);
    for (const std::uint32_t field : {kVersion, std::uint32_t{kNetworkFeatureCount}, std::uint32_t{kAccumulatorWidth},
                                      std::uint32_t{kHidden1Width}, std::uint32_t{kHidden2Width}})
        writeLittle(file, field);
    writeLittle(file, weights.valuePerLogit);
    writeLittle(file, weights.rules);
    writeLittle(file, static_cast<std::uint32_t>(payload.size()));
    writeLittle(file, fnv1a(reinterpret_cast<const std::byte*>(payload.data()), payload.size()));
    writeLittle(file, std::uint32_t{0});
    return file + payload;
}

namespace {

// A piece of an accumulator as one vector register: an AVX2 register where
// the build allows it, else an SSE2 one. Its sums wrap, so that any order
// of the adds leaves the same result.
#ifdef __AVX2__
constexpr int kLaneBytes = 32;
#else
constexpr int kLaneBytes = 16;
#endif
typedef std::int16_t Lane __attribute__((vector_size(kLaneBytes)));
constexpr int kLaneWidth = kLaneBytes / 2;
constexpr int kLanes = kAccumulatorWidth / kLaneWidth;

// The accumulator's lanes plus the row's, less the other row's.
inline void addRowDifference(Lane (&lanes)[kLanes], const std::int16_t* added, const std::int16_t* removed) {
    for (int l = 0; l < kLanes; ++l) {
        Lane come, gone;
        std::memcpy(&come, added + l * kLaneWidth, sizeof come);
        std::memcpy(&gone, removed + l * kLaneWidth, sizeof gone);
        lanes[l] += come - gone;
    }
}

}  // namespace

void applyFeatureMoves(const NetworkWeights& weights, Accumulator (&accumulators)[2], const FeatureMoves& moves) {
    Lane x[kLanes], o[kLanes];
    std::memcpy(x, accumulators[0].values, sizeof x);
    std::memcpy(o, accumulators[1].values, sizeof o);
    for (int k = 0; k < moves.count; ++k) {
        const std::uint16_t* entry = moves.entries[k];
        addRowDifference(x, weights.featureWeights[entry[1]], weights.featureWeights[entry[0]]);
        addRowDifference(o, weights.featureWeights[entry[3]], weights.featureWeights[entry[2]]);
    }
    std::memcpy(accumulators[0].values, x, sizeof x);
    std::memcpy(accumulators[1].values, o, sizeof o);
}

void resetAccumulator(const NetworkWeights& weights, Accumulator& accumulator) {
    std::copy(std::begin(weights.featureBias), std::end(weights.featureBias), accumulator.values);
}

void accumulatorFromCounts(const NetworkWeights& weights, const NetworkFeatureCounts& counts,
                           Accumulator& accumulator) {
    resetAccumulator(weights, accumulator);
    for (int f = 0; f < kNetworkFeatureCount; ++f)
        for (int i = 0; i < kAccumulatorWidth; ++i)
            accumulator.values[i] =
                static_cast<std::int16_t>(accumulator.values[i] + counts[f] * weights.featureWeights[f][i]);
}

namespace {

// A hidden layer of `Units` units (a multiple of 4) over pairs of int16
// inputs already clamped to 0..127: the units' sums from their biases, then
// clamped activations, as int16.
template <int Units, int Pairs>
void hiddenLayer(const std::int32_t (&pairs)[Pairs], const std::int16_t (&byPair)[Pairs][2 * Units],
                 const std::int32_t (&bias)[Units], std::int16_t (&out)[Units]) {
    constexpr int kRegisters = Units / 4;
    __m128i sums[kRegisters];
    for (int r = 0; r < kRegisters; ++r) sums[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bias + 4 * r));
    for (int p = 0; p < Pairs; ++p) {
        if (pairs[p] == 0) continue;  // two inactive inputs add nothing
        const __m128i both = _mm_set1_epi32(pairs[p]);
        const auto* row = reinterpret_cast<const __m128i*>(byPair[p]);
        for (int r = 0; r < kRegisters; ++r) sums[r] = _mm_add_epi32(sums[r], _mm_madd_epi16(both, _mm_load_si128(row + r)));
    }
    // Shifted back to activation units; packing saturates to 16 bits, which
    // the clamp to 0..127 does not notice.
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(kActivationOne);
    for (int r = 0; r < kRegisters; r += 2) {
        const __m128i packed = _mm_packs_epi32(_mm_srai_epi32(sums[r], kHiddenWeightShift),
                                               _mm_srai_epi32(sums[r + 1], kHiddenWeightShift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * r), _mm_min_epi16(_mm_max_epi16(packed, zero), one));
    }
}

}  // namespace

Value networkValue(const NetworkWeights& weights, const Accumulator& mine, const Accumulator& theirs) {
    // Both accumulators clamped to 0..127, read as pairs of inputs.
    alignas(16) std::int32_t inputs[kAccumulatorWidth];
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(kActivationOne);
    for (int half = 0; half < 2; ++half) {
        const std::int16_t* from = half == 0 ? mine.values : theirs.values;
        for (int k = 0; k < kAccumulatorWidth / 8; ++k) {
            const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(from + 8 * k));
            _mm_store_si128(reinterpret_cast<__m128i*>(inputs + half * kAccumulatorWidth / 2 + 4 * k),
                            _mm_min_epi16(_mm_max_epi16(v, zero), one));
        }
    }
    alignas(16) std::int16_t hidden1[kHidden1Width];
    hiddenLayer(inputs, weights.hidden1ByPair, weights.hidden1Bias, hidden1);
    std::int32_t hidden1Pairs[kHidden1Width / 2];
    std::memcpy(hidden1Pairs, hidden1, sizeof hidden1Pairs);
    alignas(16) std::int16_t hidden2[kHidden2Width];
    hiddenLayer(hidden1Pairs, weights.hidden2ByPair, weights.hidden2Bias, hidden2);

    std::int32_t out = weights.outputBias;
    for (int j = 0; j < kHidden2Width; ++j) out += hidden2[j] * weights.outputWeights[j];
    return static_cast<Value>(std::int64_t{out} * weights.valuePerLogit / kOutputOne);
}

}  // namespace morrow
