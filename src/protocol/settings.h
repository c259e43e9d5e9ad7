// The manager's settings as the INFO command leaves them, and the tuning
// parameters read from a PARAMS text. The command loop owns one Settings
// record; the search start turns it into search limits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morrow {

struct TuningParameterInfo {
    int id;
    const char* name;
    int bits;
};

inline constexpr int kTuningParameterCount = 8;
inline constexpr int kTuningBitCount = 24;

inline constexpr std::array<TuningParameterInfo, kTuningParameterCount> kTuningParameterTable = {{
    {1, "Search depth", 5},
    {2, "Use tactic", 1},
    {3, "Tactic depth", 4},
    {4, "Tactic refute", 4},
    {5, "Use tactic cache", 1},
    {6, "Tactic depth offset", 2},
    {7, "Put TT move", 1},
    {8, "Gen count moves", 6},
}};

constexpr int tuningWidthSum() {
    int sum = 0;
    for (const TuningParameterInfo& info : kTuningParameterTable) sum += info.bits;
    return sum;
}
static_assert(tuningWidthSum() == kTuningBitCount);

// Eight groups of binary digits (widths 5 1 4 4 1 2 1 6), each followed by
// one separator character.
inline constexpr std::string_view kDefaultTuningText = "01111 0 0101 0100 1 00 1 010100 ";

struct TuningParameters {
    std::uint32_t bits = 0;  // bit b of the 24-bit array is bit b of this word
    std::array<std::uint16_t, kTuningParameterCount> values{};

    friend constexpr bool operator==(const TuningParameters&, const TuningParameters&) = default;
};

// Reads the parameters from a text: per parameter its characters, first one
// most significant; "1" is a 1 bit, any other character a 0 bit, and a
// character past the end of a short text reads as "0". One separator
// character follows each field, whatever it is.
constexpr void applyTuningText(TuningParameters& params, std::string_view text) {
    params = TuningParameters{};
    std::size_t position = 0;
    int bit = 0;
    for (int i = 0; i < kTuningParameterCount; ++i) {
        const int width = kTuningParameterTable[i].bits;
        std::uint16_t value = 0;
        for (int k = 0; k < width; ++k) {
            const std::size_t at = position + static_cast<std::size_t>(k);
            const bool one = at < text.size() && text[at] == '1';
            value = static_cast<std::uint16_t>((value << 1) | (one ? 1 : 0));
            if (one) params.bits |= 1u << (bit + width - 1 - k);
        }
        params.values[i] = value;
        position += static_cast<std::size_t>(width) + 1;
        bit += width;
    }
}

constexpr TuningParameters tuningFromText(std::string_view text) {
    TuningParameters params;
    applyTuningText(params, text);
    return params;
}

// The controller's settings; the initial values are those of a fresh engine.
struct Settings {
    std::int32_t turnTime = 0;       // ms, INFO TIMEOUT_TURN
    std::int32_t matchTime = 0;      // ms, INFO TIMEOUT_MATCH
    std::int32_t timeLeft = 0;       // ms, INFO TIME_LEFT
    std::int32_t timeIncrement = 0;  // INFO TIME_INCREMENT
    // Which clock settings the manager has sent: a value it never sent is
    // not a limit, while a 0 it sent is one.
    bool turnTimeSent = false;
    bool matchTimeSent = false;
    bool timeLeftSent = false;
    std::int32_t depthLimit = 28;    // plies, INFO MAX_DEPTH
    std::int64_t nodeLimit = 0;      // INFO MAX_NODE, 0 = none
    bool ponderingEnabled = false;   // INFO PONDERING
    bool showDetail = false;         // INFO SHOW_DETAIL
    bool useDatabase = false;        // INFO USEDATABASE
    unsigned multiPV = 1;            // best lines a search reports: YXNBEST, MULTIPV on the command line
    TuningParameters tuning = tuningFromText(kDefaultTuningText);  // INFO PARAMS
};

}  // namespace morrow
