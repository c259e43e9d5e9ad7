// What the processor offers the code that picks its vector instructions at
// run time.
#pragma once

namespace morrow {

enum class VectorLevel {
    Sse2,  // every x86-64 processor
    Avx2,
};

// The widest vector instructions both the processor and the system support
// (AVX2 needs the system to keep the wide registers), lowered to SSE2 when
// the environment variable MORROW_SIMD is "sse2" (to measure or test that
// code on a processor with AVX2). Read once.
VectorLevel vectorLevel();

}  // namespace morrow
