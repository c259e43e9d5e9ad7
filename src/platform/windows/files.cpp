/*
 * Carries out the file operations with the wide-character Windows calls. Each path passes through
 * widePath first, and a name that cannot be converted makes the operation fail or answer false
 * before the system is asked. Open files travel as integers that handleOf turns back into handles.
 */
#include <cstdio>
#include <optional>
#include <string>

#include <windows.h>

#include "platform/file_handle.h"
#include "platform/files.h"

namespace morrow {

namespace {

HANDLE handleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// The UTF-8 path as the wide string the system's file calls take; none for a
// name that is not valid UTF-8 (such a file can then be neither read nor written).
std::optional<std::wstring> widePath(const std::string& path) {
    // The conversion call reports an empty input as an error, so an empty path is answered here
    // and stays distinct from an invalid one.
    if (path.empty()) return std::wstring();
    // The first call only measures. The size is passed explicitly, so the length counts no
    // terminator; the second call fills a string of exactly that length.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                           nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(),
                        length);
    return wide;
}

}  // namespace

std::intptr_t openFileForWriting(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return kNoFile;
    // The share mode of 0 keeps others from opening the file until this handle is closed.
    const HANDLE file = CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    return file == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<std::intptr_t>(file);
}

bool writeToFile(std::intptr_t file, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        // WriteFile counts in 32 bits, so a larger block goes in pieces of at most 1 GiB: 2.5 GiB
        // takes at least three calls.
        const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        // A call that succeeds but writes nothing counts as a failure, since the loop would
        // otherwise never end.
        if (!WriteFile(handleOf(file), data, chunk, &written, nullptr) || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

bool flushFileToDisk(std::intptr_t file) { return FlushFileBuffers(handleOf(file)) != 0; }

bool closeFile(std::intptr_t file) { return CloseHandle(handleOf(file)) != 0; }

std::FILE* openFileForReading(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    return wide ? _wfopen(wide->c_str(), L"rb") : nullptr;
}

bool fileExists(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isReadOnlyFile(const std::string& path) {
    const std::optional<std::wstring> wide = widePath(path);
    if (!wide) return false;
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing file would
    // look read-only.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void removeFile(const std::string& path) {
    if (const std::optional<std::wstring> wide = widePath(path)) DeleteFileW(wide->c_str());
}

// Write-through makes the rename itself reach the disk before the call
// returns, which is what syncing the folder does elsewhere.
bool replaceFile(const std::string& from, const std::string& to) {
    const std::optional<std::wstring> wideFrom = widePath(from);
    const std::optional<std::wstring> wideTo = widePath(to);
    return wideFrom && wideTo &&
           MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace morrow
