/*
 * Turns the argument of an INFO command into a key with a number and stores it. readInfo takes the
 * key from splitInfoKey and the number from the value text; applyToSettings then converts the
 * number in the way each setting needs. The rule, caution factor and hash size pass through
 * applyToSettings without effect and have their own conversions below. The value text stays a
 * view, so the argument must outlive the result.
 */
#include "protocol/info_command.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "protocol/parsing.h"

namespace morrow {

namespace {

// A setting that holds 32 bits keeps the nearest value it can hold, so a
// huge time or depth never wraps to a small or negative one.
std::int32_t saturateTo32(std::int64_t value) {
    // Clamped while still 64 bits wide, before the narrowing: 3000000000 becomes 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Wraps instead of saturating: -1 becomes 4294967295 and 2^32 becomes 0.
std::uint32_t low32(std::int64_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

InfoSplit splitInfoKey(std::string_view argument) {
    for (const InfoKeyWord& entry : kInfoKeyTable) {
        // No separator is required after the word, so "MAX_DEPTH10" gives MaxDepth with "10". A
        // new word that begins with another table word must stand before it, or the shorter one
        // matches first.
        if (argument.starts_with(entry.word)) return {entry.key, trimWhitespace(argument.substr(entry.word.size()))};
    }
    return {InfoKey::None, {}};
}

std::optional<InfoSetting> readInfo(std::string_view argument) {
    const InfoSplit split = splitInfoKey(argument);
    if (split.key == InfoKey::None) return std::nullopt;
    const std::vector<std::int64_t> numbers = parseNumberList(split.value, ",");
    if (numbers.empty()) return std::nullopt;
    return InfoSetting{split.key, numbers.front(), split.value};
}

void applyToSettings(Settings& settings, const InfoSetting& info) {
    const std::int64_t v = info.number;
    switch (info.key) {
        // 3000000000 is stored as -1294967296, and reading it back unsigned restores it;
        // saturating would cut it to 2147483647.
        case InfoKey::TimeoutMatch:
            // The match time is read back unsigned, so all its 32 bits count.
            settings.matchTime = static_cast<std::int32_t>(low32(v));
            settings.matchTimeSent = true;
            break;
        case InfoKey::TimeoutTurn:
            settings.turnTime = saturateTo32(v);
            settings.turnTimeSent = true;
            break;
        case InfoKey::TimeLeft:
            settings.timeLeft = saturateTo32(v);
            settings.timeLeftSent = true;
            break;
        case InfoKey::TimeIncrement: settings.timeIncrement = saturateTo32(v); break;
        case InfoKey::Params: applyTuningText(settings.tuning, info.value); break;
        // Any nonzero low 32 bits turn pondering on, so -1 does, whereas the two switches below
        // need a positive number.
        case InfoKey::Pondering: settings.ponderingEnabled = low32(v) != 0; break;
        case InfoKey::MaxDepth: settings.depthLimit = saturateTo32(v); break;
        case InfoKey::MaxNode: settings.nodeLimit = v; break;
        case InfoKey::ShowDetail: settings.showDetail = v > 0; break;
        case InfoKey::UseDatabase: settings.useDatabase = v > 0; break;
        // Listed one by one without a default, so a compiler that checks enum switches can point
        // out a new key.
        case InfoKey::None:
        case InfoKey::GameType:
        case InfoKey::Rule:
        case InfoKey::Folder:
        case InfoKey::MaxMemory:
        case InfoKey::MatchMode:
        case InfoKey::HashSize:
        case InfoKey::CautionFactor:
        case InfoKey::ThreadNum: break;
    }
}

Rule ruleFromInfo(std::int64_t value) {
    constexpr std::int64_t kExactFiveBit = 1, kRenjuBit = 4, kCaroBit = 8;
    // The order of the tests decides when several bits are set: 5 is renju, 9 is caro, 3 is
    // exactly five, and 2 alone falls through to freestyle.
    if (value & kRenjuBit) return Rule::Renju;
    if (value & kCaroBit) return Rule::Caro;
    return value & kExactFiveBit ? Rule::ExactFive : Rule::Freestyle;
}

int cautionFactorFor(std::int64_t value) {
    return value >= 0 && value <= 4 ? static_cast<int>(value) : 2;
}

std::uint64_t hashSizeBudgetBytes(std::int64_t value) {
    // The cast comes before the clamp: -1 reads as 4294967295 and gets the ceiling, while 2^32
    // reads as 0 and gets 256.
    const auto kib = std::clamp(static_cast<std::uint32_t>(value), kMinHashSizeKib, kMaxHashSizeKib);
    // Widened before multiplying, since 2^26 KiB is 2^36 bytes and would overflow 32 bits.
    return std::uint64_t{kib} * 1024;
}

}  // namespace morrow
