// The engine's own memory, counted by what it allocates, so that a limit for
// the whole process can leave the hash table exactly what the rest does not
// use. Every large allocation that lives until it is replaced reports its
// bytes here under its use; the hash table is the one part sized from the
// remainder.
#pragma once

#include <cstdint>

namespace morrow {

enum class MemoryUse : int {
    ProgramRuntime,  // program image, C++ runtime, thread stacks, heap upkeep
    SearchThreads,   // the pool's thread objects and their positions
    GamePosition,    // the controller's position
    EvaluationNetwork,  // the network's weights and the file its shape table is read from, when one is in use
    Count,
};

// Replaces the bytes counted for a use.
void setMemoryUse(MemoryUse use, std::uint64_t bytes);

// Adds to the bytes counted for a use (a use made of several blocks).
void addMemoryUse(MemoryUse use, std::uint64_t bytes);

// Every use counted so far, with the board tables built so far.
std::uint64_t engineMemoryBytes();

// The program image, the runtime libraries, the thread stacks and what the
// heap keeps after the start-up work, as measured on the release build: the
// part of the process no allocation of the engine's own reports.
inline constexpr std::uint64_t kProgramRuntimeBytes = std::uint64_t{12} << 20;

// Bytes a limit for the whole process leaves for the hash table once the
// engine's own memory is counted; 0 when the engine alone needs the limit
// or more.
std::uint64_t tableRoomUnderLimit(std::uint64_t limitBytes);

}  // namespace morrow
