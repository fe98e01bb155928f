// The kernel's live counts and its reset between tests.
#include "platform/kernel/global_heap.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/local_heap.h"
#include "platform/kernel/proc_instances.h"
#include "platform/kernel/resources.h"

namespace plat::kernel {

void ResetForTests() {
    // Cached icons go first, while the module that made them is still the current one.
    UseModuleResources(nullptr);
    Globals().Clear();
    Locals().Clear();
    ProcInstances().Clear();
}

size_t LiveGlobalBlocks() { return Globals().LiveCount(); }
size_t LiveLocalBlocks() { return Locals().LiveCount(); }
size_t LiveProcInstances() { return ProcInstances().LiveCount(); }
size_t LiveProcInstances(FARPROC proc) { return ProcInstances().Count(reinterpret_cast<uintptr_t>(proc)); }

}  // namespace plat::kernel
