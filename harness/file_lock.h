// An exclusive advisory lock on a file, held while the object lives, so
// that two processes never write one file at once (two runs of one shard).
// POSIX.
#pragma once

#include <string>

namespace morrow::harness {

class FileLock {
public:
    // Creates the file when it is missing; does not wait for a lock that
    // another process holds.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool opened() const { return descriptor_ >= 0; }  // false: the file cannot be opened for writing
    bool held() const { return held_; }

private:
    int descriptor_ = -1;
    bool held_ = false;
};

}  // namespace morrow::harness
