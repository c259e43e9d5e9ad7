// The frame the exports of games' positions share: a file of a 24-byte
// header (8 bytes of magic, two u32, the u64 record count) and records, one
// per move entry of every game kept, in file and game order; and the replay
// of a game that visits the position before each move entry.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "board/position.h"
#include "selfplay/games_file.h"

namespace morrow::selfplay {

struct PositionExport {
    const char* command;      // the report lines' first word, "export-eval"
    const char* magic;        // 8 bytes
    std::uint32_t version;
    std::uint32_t headerWord; // the header's second u32
};

// Writes the header, then writeGame(game, out) for every game of the files
// keep(game) accepts (writeGame returns how many records it wrote), then the
// count. Returns 0, or 2 when a file cannot be read or written (a torn last
// record is left out and reported, not a fault).
int exportPositions(const PositionExport& format, const std::vector<std::string>& gamesPaths,
                    const std::string& outputPath, const std::function<bool(const GameRecord&)>& keep,
                    const std::function<std::uint64_t(const GameRecord&, std::ostream&)>& writeGame,
                    std::ostream& report);

// Replays the game in pos with black as X, calling atEntry(entry) on the
// position before each move entry.
void replayGame(Position& pos, const GameRecord& game, const std::function<void(const MoveEntry&)>& atEntry);

}  // namespace morrow::selfplay
