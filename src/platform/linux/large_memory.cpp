#include "platform/large_memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include <cstdint>
#include <cstdio>
#include <limits>

namespace morrow {

namespace {

constexpr std::size_t kFallbackHugePageBytes = std::size_t{2} << 20;

// The system's default huge page size, as the kernel reports it.
std::size_t hugePageBytes() {
    static const std::size_t bytes = [] {
        std::size_t kib = 0;
        if (std::FILE* meminfo = std::fopen("/proc/meminfo", "r")) {
            char line[128];
            while (std::fgets(line, sizeof line, meminfo)) {
                if (std::sscanf(line, "Hugepagesize: %zu kB", &kib) == 1) break;
            }
            std::fclose(meminfo);
        }
        return kib != 0 ? kib * 1024 : kFallbackHugePageBytes;
    }();
    return bytes;
}

std::size_t roundUp(std::size_t bytes, std::size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

void* mapAnonymous(std::size_t bytes, int extraFlags) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | extraFlags, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

// Ordinary pages (bytes a whole number of them), aligned to the huge page size
// when the block spans at least one huge page, so that transparent huge pages
// can back all of it.
void* mapOrdinary(std::size_t bytes) {
    const std::size_t align = hugePageBytes();
    if (bytes < align) return mapAnonymous(bytes, 0);
    char* raw = static_cast<char*>(mapAnonymous(bytes + align, 0));
    if (!raw) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    char* aligned = raw + (roundUp(address, align) - address);
    if (aligned != raw) munmap(raw, aligned - raw);
    const std::size_t tail = (raw + bytes + align) - (aligned + bytes);
    if (tail != 0) munmap(aligned + bytes, tail);
    madvise(aligned, bytes, MADV_HUGEPAGE);  // a hint; refusal changes nothing
    return aligned;
}

}  // namespace

// Anonymous mappings come zero-filled from the kernel, so neither path needs
// to touch the pages here.
LargeMemoryBlock allocateLargeMemory(std::size_t bytes) {
    // No system grants this much; the bound also keeps the roundings below from wrapping.
    if (bytes == 0 || bytes > static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max())) return {};
    const std::size_t largeBytes = roundUp(bytes, hugePageBytes());
    if (void* p = mapAnonymous(largeBytes, MAP_HUGETLB)) return {p, largeBytes, largeBytes};
    const std::size_t pageBytes = roundUp(bytes, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    if (void* p = mapOrdinary(pageBytes)) return {p, pageBytes, 0};
    return {};
}

void releaseLargeMemory(LargeMemoryBlock& block) {
    if (block.base) munmap(block.base, block.bytes);
    block = {};
}

// A fixed threshold: every block of a megabyte or more is mapped for itself.
void returnLargeHeapBlocks() { mallopt(M_MMAP_THRESHOLD, 1 << 20); }

// The kernel populates the block and answers ENOMEM when it cannot, where
// touching the pages one by one would meet the out-of-memory killer
// instead. A kernel without the request leaves the pages to their first
// write.
bool backLargeMemory(const LargeMemoryBlock& block) {
    if (!block.base) return false;
    return madvise(block.base, block.bytes, MADV_POPULATE_WRITE) == 0 || errno == EINVAL;
}

}  // namespace morrow
