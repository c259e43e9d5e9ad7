/*
 * Collects small writes in a memory buffer and passes them to the descriptor in order. The first
 * failure sticks: later writes do nothing and commit returns false. Data still buffered when the
 * object is destroyed without commit is dropped.
 */
#include "database/durable_file.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace morrow {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

bool writeAll(int descriptor, const std::uint8_t* data, std::size_t size) {
    // write may accept fewer bytes than asked, so the loop advances until none are left; a call
    // interrupted by a signal is retried.
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

DurableFile::DurableFile(const std::string& path) {
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    buffer_.reserve(kBufferSize);
}

DurableFile::~DurableFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void DurableFile::write(const std::uint8_t* data, std::size_t size) {
    if (failed_ || descriptor_ < 0) return;
    if (buffer_.size() + size > kBufferSize) {
        // Earlier bytes must go out first to keep the file in order. With 60000 bytes buffered,
        // 10000 more exceed 65536, so the buffer is flushed and then holds just the new ones.
        if (!flushBuffer()) return;
        if (size >= kBufferSize) {
            failed_ = !writeAll(descriptor_, data, size);
            return;
        }
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

bool DurableFile::flushBuffer() {
    failed_ = failed_ || !writeAll(descriptor_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return !failed_;
}

bool DurableFile::commit() {
    if (descriptor_ < 0) return false;
    const bool written = flushBuffer() && ::fsync(descriptor_) == 0;
    const bool closed = ::close(descriptor_) == 0;
    // Keeps the destructor from closing the descriptor again and makes a second commit return
    // false.
    descriptor_ = -1;
    return written && closed;
}

void syncParentDirectory(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent part; its folder is the working directory.
    if (folder.empty()) folder = ".";
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace morrow
