/*
 * Bytes gather in a 64 KiB buffer and go to the system when the next write would not fit. The
 * first failure sets failed_, which makes later writes do nothing until commit() returns false.
 */
#include "platform/file_handle.h"
#include "platform/files.h"

namespace morrow {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

}  // namespace

DurableFile::DurableFile(const std::string& path) : handle_(openFileForWriting(path)) {
    buffer_.reserve(kBufferSize);
}

DurableFile::~DurableFile() {
    if (isOpen()) closeFile(handle_);
}

bool DurableFile::isOpen() const { return handle_ != kNoFile; }

void DurableFile::write(const std::uint8_t* data, std::size_t size) {
    if (failed_ || !isOpen()) return;
    if (buffer_.size() + size > kBufferSize) {
        if (!flushBuffer()) return;
        // A block that fills the buffer by itself skips it; the flush just above keeps the bytes
        // in order.
        if (size >= kBufferSize) {
            failed_ = !writeToFile(handle_, data, size);
            return;
        }
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

bool DurableFile::flushBuffer() {
    failed_ = failed_ || !writeToFile(handle_, buffer_.data(), buffer_.size());
    buffer_.clear();
    return !failed_;
}

bool DurableFile::commit() {
    if (!isOpen()) return false;
    const bool written = flushBuffer() && flushFileToDisk(handle_);
    // Closed even after a failed flush, and handle_ is then cleared so that the destructor does
    // not close it again.
    const bool closed = closeFile(handle_);
    handle_ = kNoFile;
    return written && closed;
}

}  // namespace morrow
