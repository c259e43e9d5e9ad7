// The engine's move order at the root of every searched position of games
// files, for measuring a learned policy beside it: the order the move
// picker hands the moves out in on a fresh search worker (ordering tables
// empty, no table move), as the first iteration of a search meets them.
//
// The file, little-endian: a 24-byte header (magic "MRWORDR1", u32 version
// 1, u32 0, u64 record count), then one record per move entry of every
// whole game kept, in file and game order (the position before the move):
//
//   u64 seed, u32 game index     the game's, as in the games file
//   u16 ply                      stones on the board
//   u8 flags                     bit 0 the mover must defend (the picker
//                                runs its defence stages: no quiet stage);
//                                bit 1 the opponent's threats end the
//                                picker before its quiet stage
//   u8 class                     the mover's cell class of the search's best
//                                move (0xFF when the entry has none)
//   u16 t, u16 q                 the moves handed out before the quiet
//                                stage (threats, or the defences) and in it
//   (t + q) x u16 squares        x * 32 + y, in the order handed out
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace morrow::selfplay {

inline constexpr char kOrderMagic[8] = {'M', 'R', 'W', 'O', 'R', 'D', 'R', '1'};
inline constexpr std::uint32_t kOrderVersion = 1;
inline constexpr std::size_t kOrderHeaderBytes = 24;

inline constexpr std::uint8_t kOrderDefence = 1;
inline constexpr std::uint8_t kOrderNoQuietStage = 2;
inline constexpr std::uint8_t kOrderNoClass = 0xFF;

struct OrderExportSettings {
    std::vector<std::string> gamesPaths;
    std::string outputPath;
    // Only the games whose id is a multiple of this (10: the trainer's
    // held-out games); 1 keeps every game.
    std::uint32_t gameIdModulus = 1;
};

// Writes the root orders of the games' positions. Returns 0, or 2 when a
// file cannot be read or written (a torn last record is left out, not a fault).
int exportMoveOrders(const OrderExportSettings& settings, std::ostream& report);

}  // namespace morrow::selfplay
