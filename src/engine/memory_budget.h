// The engine's own memory, counted by what it allocates, so that a limit for
// the whole process can leave the hash table exactly what the rest does not
// use. Every large allocation that lives until it is replaced reports its
// bytes to its owner's budget under its use; the hash table is the one part
// sized from the remainder.
#pragma once

#include <array>
#include <cstdint>

namespace morrow {

enum class MemoryUse : int {
    ProgramRuntime,     // program image, C++ runtime, thread stacks, heap upkeep
    SearchThreads,      // the search threads' workers and their positions
    GamePosition,       // the controller's position
    EvaluationNetwork,  // the network's weights and the file its shape table is read from, when one is in use
    Count,
};

// The program image, the runtime libraries, the thread stacks and what the
// heap keeps after the start-up work, as measured on the release build: the
// part of the process no allocation of the engine's own reports.
inline constexpr std::uint64_t kProgramRuntimeBytes = std::uint64_t{12} << 20;

class MemoryBudget {
public:
    // Replaces the bytes counted for a use.
    void setUse(MemoryUse use, std::uint64_t bytes) { uses[static_cast<int>(use)] = bytes; }

    // Every use counted so far, with the board tables (which the process
    // shares).
    std::uint64_t total() const;

    // Bytes a limit for the whole process leaves for the hash table once the
    // engine's own memory is counted; 0 when the engine alone needs the
    // limit or more.
    std::uint64_t tableRoomUnder(std::uint64_t limitBytes) const;

private:
    std::array<std::uint64_t, static_cast<int>(MemoryUse::Count)> uses{};
};

}  // namespace morrow
