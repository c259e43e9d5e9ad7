// The INFO command: which key an argument names, its value, and what the
// value does to the controller's settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "board/types.h"
#include "protocol/settings.h"

namespace morrow {

enum class InfoKey {
    None,
    TimeoutMatch,
    TimeoutTurn,
    TimeLeft,
    TimeIncrement,
    GameType,
    Rule,
    Folder,
    MaxMemory,
    Params,
    MatchMode,
    Pondering,
    MaxDepth,
    MaxNode,
    HashSize,
    CautionFactor,
    ThreadNum,
    ShowDetail,
    UseDatabase,
};

struct InfoKeyWord {
    std::string_view word;
    InfoKey key;
};

// Searched in this order; a key matches when the argument begins with it.
inline constexpr std::array<InfoKeyWord, 18> kInfoKeyTable = {{
    {"TIMEOUT_MATCH", InfoKey::TimeoutMatch},
    {"TIMEOUT_TURN", InfoKey::TimeoutTurn},
    {"TIME_LEFT", InfoKey::TimeLeft},
    {"TIME_INCREMENT", InfoKey::TimeIncrement},
    {"GAME_TYPE", InfoKey::GameType},
    {"RULE", InfoKey::Rule},
    {"FOLDER", InfoKey::Folder},
    {"MAX_MEMORY", InfoKey::MaxMemory},
    {"PARAMS", InfoKey::Params},
    {"MATCH_MODE", InfoKey::MatchMode},
    {"PONDERING", InfoKey::Pondering},
    {"MAX_DEPTH", InfoKey::MaxDepth},
    {"MAX_NODE", InfoKey::MaxNode},
    {"HASH_SIZE", InfoKey::HashSize},
    {"CAUTION_FACTOR", InfoKey::CautionFactor},
    {"THREAD_NUM", InfoKey::ThreadNum},
    {"SHOW_DETAIL", InfoKey::ShowDetail},
    {"USEDATABASE", InfoKey::UseDatabase},
}};

struct InfoSplit {
    InfoKey key;             // InfoKey::None when no key begins the argument
    std::string_view value;  // the rest of the argument, trimmed
};

InfoSplit splitInfoKey(std::string_view argument);

struct InfoSetting {
    InfoKey key;
    std::int64_t number;     // the first number of the value
    std::string_view value;  // the whole value text (PARAMS reads it)
};

// The key and the value's first number; nothing when no key matches or the
// value does not begin with a number.
std::optional<InfoSetting> readInfo(std::string_view argument);

// Applies the keys that only change settings; the keys that act on the hash
// table, the search tables or the threads leave the settings alone.
void applyToSettings(Settings& settings, const InfoSetting& info);

// INFO RULE reads the manager's rule as bit values: 1 exactly five, 2
// continuous game (no effect here), 4 renju, 8 caro; renju comes before
// caro, and caro before the exact-five bit.
Rule ruleFromInfo(std::int64_t value);

// CAUTION_FACTOR: 0..4 are taken as they are, anything else means 2.
int cautionFactorFor(std::int64_t value);

// HASH_SIZE takes kilobytes; its ceiling is 2^kMaxHashSizeLog2Kib KiB.
inline constexpr int kMaxHashSizeLog2Kib = 26;
inline constexpr std::uint32_t kMinHashSizeKib = 256;
inline constexpr std::uint32_t kMaxHashSizeKib = std::uint32_t{1} << kMaxHashSizeLog2Kib;

// Byte budget for an INFO HASH_SIZE value: its low 32 bits read unsigned as
// kilobytes, clamped to 256..2^26, times 1024. This is also the number the
// reply reports.
std::uint64_t hashSizeBudgetBytes(std::int64_t value);

}  // namespace morrow
