// MakeProcInstance, FreeProcInstance and GetProcAddress. No other module exists to export
// anything, so GetProcAddress finds nothing, whatever the module handle.
#include "platform/kernel/proc_instances.h"

#include "platform/core/faults.h"
#include "platform/win16.h"

namespace plat::kernel {

bool ProcInstanceSet::Remove(uintptr_t proc) {
    auto it = counts_.find(proc);
    if (it == counts_.end()) return false;
    if (--it->second == 0) counts_.erase(it);
    --live_;
    return true;
}

size_t ProcInstanceSet::Count(uintptr_t proc) const {
    auto it = counts_.find(proc);
    return it == counts_.end() ? 0 : it->second;
}

ProcInstanceSet& ProcInstances() {
    static ProcInstanceSet set;
    return set;
}

}  // namespace plat::kernel

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
    if (!proc || plat::ShouldFail(plat::Fault::ProcInstance)) return nullptr;
    plat::kernel::ProcInstances().Add(reinterpret_cast<uintptr_t>(proc));
    return proc;
}

void FreeProcInstance(FARPROC proc) {
    // Freeing what was never made (or twice) is ignored, as the caller cannot tell.
    if (proc) plat::kernel::ProcInstances().Remove(reinterpret_cast<uintptr_t>(proc));
}

FARPROC GetProcAddress(HMODULE, LPCSTR) { return nullptr; }
