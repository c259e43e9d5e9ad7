// The system calls under DurableFile, one implementation per system. A handle
// is the system's descriptor or handle stored as an integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morrow {

inline constexpr std::intptr_t kNoFile = -1;

// Creates or truncates the file for writing; kNoFile when it cannot.
std::intptr_t openFileForWriting(const std::string& path);
// Writes all of the bytes, retrying short writes.
bool writeToFile(std::intptr_t file, const std::uint8_t* data, std::size_t size);
// Forces the written data to disk.
bool flushFileToDisk(std::intptr_t file);
bool closeFile(std::intptr_t file);

}  // namespace morrow
