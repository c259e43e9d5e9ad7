// Writing a file so that it survives a crash: the bytes go to disk (fsync)
// before the file is renamed into place. POSIX calls only, kept here.
#pragma once

#include <cstddef>
#include <cstdint>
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

    bool isOpen() const { return descriptor_ >= 0; }
    void write(const std::uint8_t* data, std::size_t size);
    bool commit();

private:
    bool flushBuffer();

    int descriptor_ = -1;
    bool failed_ = false;
    std::vector<std::uint8_t> buffer_;
};

// Forces the directory entry changes (renames) of the folder holding `path`
// to disk. Best effort: a folder that cannot be synced changes nothing.
void syncParentDirectory(const std::string& path);

}  // namespace morrow
