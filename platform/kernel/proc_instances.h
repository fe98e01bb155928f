// Procedure instances: on this host a procedure is called directly, so an instance is the
// procedure itself; the set only counts them, so tests can prove every one is freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace plat::kernel {

class ProcInstanceSet {
public:
    void Add(uintptr_t proc) {
        ++counts_[proc];
        ++live_;
    }
    // False when the procedure has no live instance.
    bool Remove(uintptr_t proc);
    size_t Count(uintptr_t proc) const;
    size_t LiveCount() const { return live_; }
    void Clear() {
        counts_.clear();
        live_ = 0;
    }

private:
    std::map<uintptr_t, size_t> counts_;
    size_t live_ = 0;
};

ProcInstanceSet& ProcInstances();

}  // namespace plat::kernel
