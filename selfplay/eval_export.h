// The hand-written evaluation of every searched position of games files,
// for measuring it beside the trained networks: a 24-byte header (magic
// "MRWEVAL1", u32 version 1, u32 8 bytes a record, u64 record count) and one
// record per move entry of every whole game record, in file and game order
// (the position before the move), little-endian:
//
//   i32 value   evaluate() of the position, the side to move's, with the
//               search's evaluation bias at 0 (the plain static value)
//   u8 flags    bit 0 quiet: no quick result and nothing to defend
//   u8 0, u16 0
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace morrow::selfplay {

inline constexpr char kEvalMagic[8] = {'M', 'R', 'W', 'E', 'V', 'A', 'L', '1'};
inline constexpr std::uint32_t kEvalVersion = 1;
inline constexpr std::uint32_t kEvalRecordBytes = 8;
inline constexpr std::size_t kEvalHeaderBytes = 24;

inline constexpr std::uint8_t kEvalQuiet = 1;

struct EvalExportSettings {
    std::vector<std::string> gamesPaths;
    std::string outputPath;
};

// Writes the evaluations of every games file. Returns 0, or 2 when a file
// cannot be read or written (a torn last record is left out, not a fault).
int exportEvaluations(const EvalExportSettings& settings, std::ostream& report);

}  // namespace morrow::selfplay
