// The network's kernels in SSE2, which every x86-64 processor has.
#define MORROW_KERNEL_TARGET
#define MORROW_KERNEL_BYTES 16
#include "board/network_kernels.inc"

namespace morrow {

const NetworkKernels* sse2NetworkKernels(int halfWidth) { return kernelsOfWidth(halfWidth); }

}  // namespace morrow
