#include "platform/processor.h"

#include <cstdlib>
#include <cstring>

namespace morrow {

VectorLevel vectorLevel() {
    static const VectorLevel level = [] {
        const char* asked = std::getenv("MORROW_SIMD");
        if (asked != nullptr && std::strcmp(asked, "sse2") == 0) return VectorLevel::Sse2;
        // The compiler's test reads the processor's feature bits and whether
        // the system saves the AVX registers.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? VectorLevel::Avx2 : VectorLevel::Sse2;
    }();
    return level;
}

}  // namespace morrow
