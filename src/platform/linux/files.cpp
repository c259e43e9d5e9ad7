/*
 * Carries out the file operations with POSIX calls on descriptors. A new file is opened, written,
 * synced and closed through the handle functions, and replaceFile then renames it and syncs the
 * folder that holds the new name.
 */
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_handle.h"
#include "platform/files.h"

namespace morrow {

namespace {

int descriptorOf(std::intptr_t file) { return static_cast<int>(file); }

// Forces the directory entry changes (renames) of the folder holding `path`
// to disk. Best effort: a folder that cannot be synced changes nothing.
void syncParentDirectory(const std::string& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent path, which open would refuse; its folder is the
    // current one.
    if (folder.empty()) folder = ".";
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

}  // namespace

std::intptr_t openFileForWriting(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return descriptor < 0 ? kNoFile : descriptor;
}

bool writeToFile(std::intptr_t file, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptorOf(file), data, size);
        if (written < 0) {
            // A signal came before any byte was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        // A short write moves on by what was taken and the loop sends the rest.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool flushFileToDisk(std::intptr_t file) { return ::fsync(descriptorOf(file)) == 0; }

bool closeFile(std::intptr_t file) { return ::close(descriptorOf(file)) == 0; }

std::FILE* openFileForReading(const std::string& path) { return std::fopen(path.c_str(), "rb"); }

bool fileExists(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0;
}

bool isReadOnlyFile(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return false;
    // Tested before the open below, which would succeed for a privileged user even with no write
    // bit set.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    // Without O_CREAT and O_TRUNC this trial neither creates the file nor empties it.
    const int file = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (file < 0) return true;
    ::close(file);
    return false;
}

void removeFile(const std::string& path) { std::remove(path.c_str()); }

bool replaceFile(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    syncParentDirectory(to);
    return true;
}

}  // namespace morrow
