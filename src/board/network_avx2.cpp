// The network's kernels in AVX2, for the processors that have it: only these
// functions are compiled for it (by their attribute), so that the rest of
// the engine runs everywhere.
#define MORROW_KERNEL_TARGET __attribute__((target("avx2")))
#define MORROW_KERNEL_BYTES 32
#include "board/network_kernels.inc"

namespace morrow {

const NetworkKernels* avx2NetworkKernels(int halfWidth) { return kernelsOfWidth(halfWidth); }

}  // namespace morrow
