// The built-in network's file with a policy head appended, for the tests of
// what a policy changes: every wp of the mover's half `own`, of the other
// half `other`, and bp `bias`.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/network.h"

namespace morrow::test {

inline std::string builtInFileWithPolicyHead(float own, float other, float bias = 0.0f) {
    const std::span<const std::byte> builtIn = builtInNetworkFile();
    std::string file(reinterpret_cast<const char*>(builtIn.data()), builtIn.size());
    const std::uint32_t flags = kNetworkPolicyFlag;
    std::memcpy(file.data() + 36, &flags, sizeof flags);
    file.resize(file.size() - 4);  // the checksum, made anew below
    std::uint32_t halfWidth;
    std::memcpy(&halfWidth, file.data() + 12, sizeof halfWidth);
    for (std::uint32_t c = 0; c <= 2 * halfWidth; ++c) {
        const float weight = c < halfWidth ? own : c < 2 * halfWidth ? other : bias;
        file.append(reinterpret_cast<const char*>(&weight), sizeof weight);
    }
    std::uint32_t hash = 0x811C9DC5u;
    for (const char c : file) hash = (hash ^ static_cast<std::uint8_t>(c)) * 0x01000193u;
    file.append(reinterpret_cast<const char*>(&hash), sizeof hash);
    return file;
}

// The weights of that file.
inline std::unique_ptr<NetworkWeights> builtInWeightsWithPolicyHead(float own, float other, float bias = 0.0f) {
    const std::string file = builtInFileWithPolicyHead(own, other, bias);
    std::vector<std::byte> bytes(file.size());
    std::memcpy(bytes.data(), file.data(), file.size());
    auto weights = std::make_unique<NetworkWeights>();
    std::string error;
    if (!readNetworkWeights(bytes, *weights, error)) return nullptr;
    return weights;
}

}  // namespace morrow::test
