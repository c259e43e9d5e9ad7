// Little-endian encoding of the numbers of self-play's binary files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morrow::selfplay {

template <typename Number>
void appendLittleEndian(std::string& out, Number value) {
    const auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < sizeof(Number); ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

}  // namespace morrow::selfplay
