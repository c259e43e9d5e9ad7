/*
 * Takes the lock with one non-blocking flock on a descriptor kept open; a failed open or a busy
 * lock leaves held_ false.
 */
#include "harness/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace morrow::harness {

FileLock::FileLock(const std::string& path) : descriptor_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    held_ = descriptor_ >= 0 && flock(descriptor_, LOCK_EX | LOCK_NB) == 0;
}

FileLock::~FileLock() {
    if (descriptor_ >= 0) close(descriptor_);  // releases the lock
}

}  // namespace morrow::harness
