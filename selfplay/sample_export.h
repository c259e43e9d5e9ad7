// The sample file made from games files for training the evaluation
// network: a 64-byte header (magic "MRWSAMP1", u32 version 1, u32 feature
// count F, u32 record bytes 2F + 16, u64 record count, zeros) and one
// packed record per exported position, little-endian:
//
//   u16 counts[F]  the network's input features from the side to move
//   i16 score      the search's value for the side to move
//   u8 result      for the side to move: 0 loss, 1 draw, 2 win
//   u8 rule, u8 width, u8 height, u16 ply (stones on the board)
//   u8 flags       bit 0 black to move, bit 1 score proven, bit 2 quiet
//                  (no quick result, nothing to defend), bit 3 the move
//                  played was random
//   u8 0, u32 game id, u16 0
//
// Every searched position of the games marked as the first occurrence in
// its file is exported, in file and game order.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace morrow::selfplay {

inline constexpr char kSamplesMagic[8] = {'M', 'R', 'W', 'S', 'A', 'M', 'P', '1'};
inline constexpr std::uint32_t kSamplesVersion = 1;
inline constexpr std::size_t kSamplesHeaderBytes = 64;

// Flags of a sample.
inline constexpr std::uint8_t kSampleBlackToMove = 1;
inline constexpr std::uint8_t kSampleProven = 2;
inline constexpr std::uint8_t kSampleQuiet = 4;
inline constexpr std::uint8_t kSampleRandomMove = 8;

struct ExportSettings {
    std::vector<std::string> gamesPaths;
    std::string outputPath;
    std::string positionsTextPath;  // one line per sample ("width height rule x,y ..."); empty for none
};

// Writes the samples of every games file. Returns 0, or 2 when a file
// cannot be read or written (a torn last record is left out, not a fault).
int exportSamples(const ExportSettings& settings, std::ostream& report);

}  // namespace morrow::selfplay
