// The local heap: one real 64 KB arena in which a block is known by its 16-bit offset, the
// "near pointer" of the old system. A fixed block's handle is that offset; a moveable block
// (which never moves here) gets a handle of its own, two past its offset, so that the two
// kinds can never be mistaken for each other.
#pragma once

#include <cstddef>
#include <cstdint>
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

    // First fit: the free range lowest in the arena that is large enough; 0 when none is.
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

    size_t LiveCount() const { return live_; }
    uint32_t FreeBytes() const;
    uint32_t LargestFreeRange() const;
    void Clear();

private:
    static constexpr uint32_t kGranules = kArenaBytes / kAlignment;

    struct Block {
        uint16_t size;       // rounded up to the alignment
        uint16_t requested;  // as asked
        uint32_t locks;
    };
    // The block that `handle` names, null for a stale or foreign handle.
    Block* Find(uint16_t handle);
    const Block* Find(uint16_t handle) const;
    static uint16_t HandleFor(uint32_t offset, bool moveable);
    // Marks `count` granules from `first` as taken or free.
    void Mark(uint32_t first, uint32_t count, bool taken);
    // The first granule at or after `from` that is free (taken false) or taken, looking no
    // further than `limit` (returned when there is none before it).
    uint32_t NextWith(uint32_t from, bool taken, uint32_t limit = kGranules) const;

    // The arena, then the table of block starts and the blocks' records, in pages of their
    // own fresh from the system: zero as they come, they take memory only where blocks are
    // made (the saver's few hundred bytes, not 200 KB).
    static constexpr size_t kPagesBytes = kArenaBytes + kGranules + kGranules * sizeof(Block);
    uint8_t* arena_ = nullptr;
    // What starts at each granule (0 nothing, 1 a fixed block, 2 a moveable one), so that a
    // handle resolves without a search: list code follows them in tight loops.
    uint8_t* starts_ = nullptr;
    Block* blocks_ = nullptr;  // by granule, where a block starts
    // One bit per granule, set where a block (or the unused head) lies: a free range is a
    // run of clear bits, so neighbours freed one after the other are one range at once, and
    // the first fit is the first run long enough.
    uint64_t taken_[kGranules / 64] = {};
    size_t live_ = 0;
};

LocalHeap& Locals();

}  // namespace plat::kernel
