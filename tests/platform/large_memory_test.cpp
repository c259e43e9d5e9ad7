#include "platform/large_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace morrow {
namespace {

TEST(LargeMemory, BlocksAreZeroFilledWritableAndAlignedForClusters) {
    for (std::size_t bytes : {std::size_t{100}, std::size_t{8192}, std::size_t{4} << 20, (std::size_t{4} << 20) + 100}) {
        LargeMemoryBlock block = allocateLargeMemory(bytes);
        ASSERT_NE(block.base, nullptr);
        EXPECT_GE(block.bytes, bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.base) % 64, 0u);
        const auto* bytesIn = static_cast<const unsigned char*>(block.base);
        std::size_t nonZero = 0;
        for (std::size_t i = 0; i < bytes; i += 64) nonZero += bytesIn[i] != 0;
        EXPECT_EQ(nonZero, 0u) << bytes << " bytes";
        static_cast<unsigned char*>(block.base)[bytes - 1] = 1;  // the whole request is mapped
        releaseLargeMemory(block);
        EXPECT_EQ(block.base, nullptr);
    }
}

// Big blocks start on a 2 MiB boundary so that transparent huge pages can
// back them; Windows has no such pages, only the large pages tried first.
TEST(LargeMemory, BigBlocksStartOnAHugePageBoundary) {
#ifdef _WIN32
    GTEST_SKIP() << "no transparent huge pages";
#endif
    LargeMemoryBlock block = allocateLargeMemory(std::size_t{8} << 20);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.base) % (std::size_t{2} << 20), 0u);
    releaseLargeMemory(block);
}

// The caller decides what a refusal means; the process goes on.
TEST(LargeMemory, RefusedMemoryGivesABlockWithNoBase) {
    for (std::size_t bytes : {std::size_t{0}, std::size_t{1} << 50, std::numeric_limits<std::size_t>::max()}) {
        LargeMemoryBlock block = allocateLargeMemory(bytes);
        EXPECT_EQ(block.base, nullptr) << bytes << " bytes";
        EXPECT_EQ(block.bytes, 0u);
        releaseLargeMemory(block);
    }
}

}  // namespace
}  // namespace morrow
