#include "platform/thread_placement.h"

#include <vector>

#include <windows.h>

namespace morrow {

namespace {

// The calls are looked up at run time: older systems lack them, and then the
// threads stay where they are.
using GetInformationEx = BOOL(WINAPI*)(LOGICAL_PROCESSOR_RELATIONSHIP, PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX, PDWORD);
using GetNodeMaskEx = BOOL(WINAPI*)(USHORT, PGROUP_AFFINITY);
using SetGroupAffinity = BOOL(WINAPI*)(HANDLE, const GROUP_AFFINITY*, PGROUP_AFFINITY);

template <class Function>
Function kernelFunction(const char* name) {
    const HMODULE kernel = GetModuleHandleA("Kernel32.dll");
    return kernel ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}

// The NUMA node of each thread number: per node its share of the cores,
// then the further logical processors, node by node in turn. Empty when the
// system cannot say.
std::vector<unsigned short> nodeOfEachThread() {
    const auto getInformation = kernelFunction<GetInformationEx>("GetLogicalProcessorInformationEx");
    if (!getInformation) return {};
    DWORD length = 0;
    if (getInformation(RelationAll, nullptr, &length) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    std::vector<char> buffer(length);
    auto* records = reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX>(buffer.data());
    if (!getInformation(RelationAll, records, &length)) return {};

    unsigned nodes = 0, cores = 0, logical = 0;
    for (DWORD at = 0; at < length;) {
        const auto* record = reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX>(buffer.data() + at);
        if (record->Relationship == RelationNumaNode) ++nodes;
        if (record->Relationship == RelationProcessorCore) {
            ++cores;
            logical += record->Processor.Flags == LTP_PC_SMT ? 2 : 1;
        }
        if (record->Size == 0) break;
        at += record->Size;
    }
    if (nodes == 0) return {};
    std::vector<unsigned short> list;
    for (unsigned n = 0; n < nodes; ++n)
        for (unsigned i = 0; i < cores / nodes; ++i) list.push_back(static_cast<unsigned short>(n));
    for (unsigned t = 0; t + cores < logical; ++t) list.push_back(static_cast<unsigned short>(t % nodes));
    return list;
}

}  // namespace

void placeSearchThread(unsigned index) {
    static const std::vector<unsigned short> nodes = nodeOfEachThread();
    if (index >= nodes.size()) return;
    const auto getNodeMask = kernelFunction<GetNodeMaskEx>("GetNumaNodeProcessorMaskEx");
    const auto setGroupAffinity = kernelFunction<SetGroupAffinity>("SetThreadGroupAffinity");
    if (!getNodeMask || !setGroupAffinity) return;
    GROUP_AFFINITY affinity{};
    if (getNodeMask(nodes[index], &affinity)) setGroupAffinity(GetCurrentThread(), &affinity, nullptr);
}

}  // namespace morrow
