// One typed table of 16-bit handles with a live count. A handle that is stale, foreign or
// zero looks up as null, so the thin API functions can answer with the old error result.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

template <typename T>
class HandleTable {
public:
    // Handles start at `base` so that tables of different kinds do not hand out equal
    // values, which makes a handle passed to the wrong kind of call fail cleanly.
    explicit HandleTable(uint16_t base = 1, uint16_t capacity = 16000) : base_(base), capacity_(capacity) {}

    uint16_t Add(std::unique_ptr<T> object) {
        if (!object) return 0;
        if (slots_.size() < capacity_ && freeCount_ == 0) {
            slots_.push_back(std::move(object));
            ++live_;
            return static_cast<uint16_t>(base_ + slots_.size() - 1);
        }
        // Reuse the oldest free slots last: scan from the cursor so a freed handle is not
        // handed out again at once, which keeps stale handles failing for a while.
        for (size_t n = 0; n < slots_.size(); ++n) {
            size_t i = (cursor_ + n) % slots_.size();
            if (!slots_[i]) {
                slots_[i] = std::move(object);
                cursor_ = i + 1;
                --freeCount_;
                ++live_;
                return static_cast<uint16_t>(base_ + i);
            }
        }
        return 0;
    }

    T* Get(uint16_t handle) const {
        if (handle < base_) return nullptr;
        size_t i = handle - base_;
        return i < slots_.size() ? slots_[i].get() : nullptr;
    }

    std::unique_ptr<T> Remove(uint16_t handle) {
        if (!Get(handle)) return nullptr;
        --live_;
        ++freeCount_;
        return std::move(slots_[handle - base_]);
    }

    size_t LiveCount() const { return live_; }

    template <typename F>
    void ForEach(F&& f) const {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i]) f(static_cast<uint16_t>(base_ + i), *slots_[i]);
    }

    void Clear() {
        slots_.clear();
        live_ = freeCount_ = cursor_ = 0;
    }

private:
    std::vector<std::unique_ptr<T>> slots_;
    uint16_t base_;
    uint16_t capacity_;
    size_t live_ = 0;
    size_t freeCount_ = 0;
    size_t cursor_ = 0;
};

}  // namespace plat
