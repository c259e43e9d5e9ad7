#include <limits>

#include <windows.h>

#include "platform/large_memory.h"

namespace morrow {

namespace {

std::size_t roundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// Large pages need the lock-pages privilege in the process token. It is asked
// for once; an account that does not hold it simply goes without large pages.
bool lockPagesPrivilegeEnabled() {
    static const bool enabled = [] {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        // AdjustTokenPrivileges succeeds even when it grants nothing; only
        // ERROR_SUCCESS afterwards means the privilege is now held.
        const bool granted = LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
                             AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                             GetLastError() == ERROR_SUCCESS;
        CloseHandle(token);
        return granted;
    }();
    return enabled;
}

std::size_t pageBytes() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

}  // namespace

// Committed memory comes zero-filled from the system, so neither path needs
// to touch the pages here.
LargeMemoryBlock allocateLargeMemory(std::size_t bytes) {
    // No system grants this much; the bound also keeps the roundings below from wrapping.
    if (bytes == 0 || bytes > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max())) return {};
    const std::size_t largePage = GetLargePageMinimum();
    if (largePage != 0 && lockPagesPrivilegeEnabled()) {
        const std::size_t largeBytes = roundUp(bytes, largePage);
        if (void* p = VirtualAlloc(nullptr, largeBytes, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE))
            return {p, largeBytes, largeBytes};
    }
    const std::size_t ordinaryBytes = roundUp(bytes, pageBytes());
    if (void* p = VirtualAlloc(nullptr, ordinaryBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
        return {p, ordinaryBytes, 0};
    return {};
}

void releaseLargeMemory(LargeMemoryBlock& block) {
    if (block.base) VirtualFree(block.base, 0, MEM_RELEASE);
    block = {};
}

// The process heap already takes large blocks from the system's virtual
// memory and gives them back when they are freed.
void returnLargeHeapBlocks() {}

// Committed memory is already backed by the system's commit charge; a write
// to each page gives it its frame now.
bool backLargeMemory(const LargeMemoryBlock& block) {
    if (!block.base) return false;
    volatile char* bytes = static_cast<volatile char*>(block.base);
    const std::size_t step = block.largePageBytes != 0 ? block.bytes : pageBytes();
    for (std::size_t at = 0; at < block.bytes; at += step) bytes[at] = 0;
    return true;
}

}  // namespace morrow
