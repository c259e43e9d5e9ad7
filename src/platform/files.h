// File operations of the position database. Paths are UTF-8 on every system.
// A file is written so that it survives a crash: the bytes reach the disk
// before the file is renamed into place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace morrow {

// A new file opened for writing (created or truncated), written through a
// buffer. commit() flushes the buffer, forces the data to disk and closes
// the file; any failure on the way is reported there.
class DurableFile {
public:
    explicit DurableFile(const std::string& path);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    bool isOpen() const;
    void write(const std::uint8_t* data, std::size_t size);
    bool commit();

private:
    bool flushBuffer();

    std::intptr_t handle_;  // the system's file handle or descriptor; kNoFile when closed
    bool failed_ = false;
    std::vector<std::uint8_t> buffer_;
};

// Opens an existing file for reading in binary mode; null when it cannot.
std::FILE* openFileForReading(const std::string& path);

bool fileExists(const std::string& path);

// A file that exists but may not be changed (marked read-only, or not
// openable for writing by this process). Renaming it away would still
// succeed in a writable folder, so a save checks this first.
bool isReadOnlyFile(const std::string& path);

// Removes the file; a missing file is no failure worth reporting.
void removeFile(const std::string& path);

// Renames `from` to `to` in one step, replacing any file named `to`; the
// change of name reaches the disk before the call returns where the system
// allows it.
bool replaceFile(const std::string& from, const std::string& to);

}  // namespace morrow
