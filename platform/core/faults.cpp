/*
 * Keeps one countdown per fault kind, which InjectFault overwrites and ShouldFail uses up, skips
 * first and then failures.
 */
#include "platform/core/faults.h"

namespace plat {
namespace {
struct Plan {
    int skip = 0;
    int count = 0;
};
Plan g_plans[kFaultKinds];
}  // namespace

void InjectFault(Fault f, int count, int skip) {
    if (f != Fault::None) g_plans[static_cast<int>(f)] = {skip, count};
}

void ClearFaults() {
    for (auto& p : g_plans) p = {};
}

bool ShouldFail(Fault f) {
    Plan& p = g_plans[static_cast<int>(f)];
    if (p.count == 0) return false;
    if (p.skip > 0) {
        --p.skip;
        return false;
    }
    // A negative count is left alone, so it does not run out.
    if (p.count > 0) --p.count;
    return true;
}

}  // namespace plat
