// Global memory: 16-bit handles to blocks that either own their bytes or refer to read-only
// bytes elsewhere (loaded resources), with lock counts and a lookup from any pointer into a
// block back to its handle, the "segment part" of a far pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/core/handle_table.h"

namespace plat::kernel {

class GlobalHeap {
public:
    // Larger requests are refused, as the old system's limit for one block was about this.
    static constexpr uint32_t kMaxBlockBytes = 0x00FF0000;

    GlobalHeap();

    // A block of `bytes` owned bytes, zero-filled when asked; 0 when refused.
    uint16_t Allocate(uint32_t bytes, bool zeroFill);
    // A block over someone else's bytes. Referring again to the same bytes returns the same
    // handle with one more reference, so every pointer into them has one owner to free.
    uint16_t Refer(const uint8_t* data, uint32_t size);
    // Drops one reference; the block goes when none is left. False for a bad handle.
    bool Free(uint16_t handle);

    void* Lock(uint16_t handle);
    // Returns whether the block is still locked afterwards.
    bool Unlock(uint16_t handle);
    uint32_t Size(uint16_t handle) const;
    uint16_t HandleOf(const void* p) const;
    bool IsReference(uint16_t handle) const;

    size_t LiveCount() const { return blocks_.LiveCount(); }
    size_t LiveReferenceCount() const;
    void Clear();

private:
    struct Block {
        std::unique_ptr<uint8_t[]> owned;
        const uint8_t* external = nullptr;
        uint32_t size = 0;
        uint32_t locks = 0;
        uint32_t references = 1;
        const uint8_t* Start() const { return owned ? owned.get() : external; }
    };

    HandleTable<Block> blocks_;
    // Blocks by their first byte, for HandleOf and for finding an existing reference.
    std::map<uintptr_t, uint16_t> byAddress_;
};

GlobalHeap& Globals();

}  // namespace plat::kernel
