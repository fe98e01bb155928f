// The local heap: one real 64 KB arena in which a block is known by its 16-bit offset, the
// "near pointer" of the old system. A fixed block's handle is that offset; a moveable block
// (which never moves here) gets a handle of its own, two past its offset, so that the two
// kinds can never be mistaken for each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace plat::kernel {

class LocalHeap {
public:
    static constexpr uint32_t kArenaBytes = 0x10000;
    // Offset 0 is the null near pointer; blocks start after a small unused head.
    static constexpr uint32_t kFirstOffset = 16;
    static constexpr uint32_t kAlignment = 4;
    static constexpr uint32_t kMaxBlockBytes = kArenaBytes - kFirstOffset;

    LocalHeap();
    ~LocalHeap();
    LocalHeap(const LocalHeap&) = delete;
    LocalHeap& operator=(const LocalHeap&) = delete;

    // First fit over the free list; 0 when no free range is large enough.
    uint16_t Allocate(uint32_t bytes, bool moveable, bool zeroFill);
    bool Free(uint16_t handle);
    void* Lock(uint16_t handle);
    // Returns whether the block is still locked afterwards.
    bool Unlock(uint16_t handle);
    // The address of a fixed block from its handle; null for anything else.
    void* Pointer(uint16_t handle) const;
    // The handle of the block that p points into, 0 when none.
    uint16_t HandleOf(const void* p) const;
    uint32_t Size(uint16_t handle) const;

    size_t LiveCount() const { return blocks_.size(); }
    uint32_t FreeBytes() const;
    uint32_t LargestFreeRange() const;
    void Clear();

private:
    struct Block {
        uint32_t size;       // rounded up to the alignment
        uint32_t requested;  // as asked
        bool moveable;
        uint32_t locks = 0;
    };
    // The block that `handle` names and its offset; end() for a stale or foreign handle.
    std::map<uint32_t, Block>::iterator Find(uint16_t handle);
    std::map<uint32_t, Block>::const_iterator Find(uint16_t handle) const;
    static uint16_t HandleFor(uint32_t offset, const Block& block);

    // The arena, then the table of block starts, in pages of their own fresh from the system:
    // zero as they come, they take memory only where blocks are made (the saver's few
    // hundred bytes, not 80 KB).
    static constexpr size_t kPagesBytes = kArenaBytes + kArenaBytes / kAlignment;
    uint8_t* arena_ = nullptr;
    std::map<uint32_t, Block> blocks_;    // by offset
    std::map<uint32_t, uint32_t> free_;  // offset -> length, never two adjacent ranges
    // What starts at each aligned offset (0 nothing, 1 a fixed block, 2 a moveable one), so
    // that a near pointer resolves without a search: list code follows them in tight loops.
    uint8_t* starts_ = nullptr;
};

LocalHeap& Locals();

}  // namespace plat::kernel
