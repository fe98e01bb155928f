// Global memory and the API's Global* calls over it.
#include "platform/kernel/global_heap.h"

#include <cstring>
#include <new>

#include "platform/core/faults.h"
#include "platform/core/handle_ranges.h"
#include "platform/win16.h"

namespace plat::kernel {

// Bytes not asked to be zeroed get this pattern, so that code relying on zeroes it did not
// ask for shows up in tests instead of working by luck.
constexpr uint8_t kUninitialisedByte = 0xA5;

GlobalHeap::GlobalHeap() : blocks_(ranges::kGlobalBase, ranges::kGlobalCap) {}

uint16_t GlobalHeap::Allocate(uint32_t bytes, bool zeroFill) {
    if (bytes == 0 || bytes > kMaxBlockBytes) return 0;
    auto block = std::make_unique<Block>();
    block->owned.reset(new (std::nothrow) uint8_t[bytes]);
    if (!block->owned) return 0;
    std::memset(block->owned.get(), zeroFill ? 0 : kUninitialisedByte, bytes);
    block->size = bytes;
    auto start = reinterpret_cast<uintptr_t>(block->owned.get());
    uint16_t handle = blocks_.Add(std::move(block));
    if (handle) byAddress_[start] = handle;
    return handle;
}

uint16_t GlobalHeap::Refer(const uint8_t* data, uint32_t size) {
    if (!data) return 0;
    auto start = reinterpret_cast<uintptr_t>(data);
    if (auto it = byAddress_.find(start); it != byAddress_.end()) {
        Block* existing = blocks_.Get(it->second);
        // Two different extents at one address would make pointer lookups ambiguous.
        if (!existing->external || existing->size != size) return 0;
        ++existing->references;
        return it->second;
    }
    auto block = std::make_unique<Block>();
    block->external = data;
    block->size = size;
    uint16_t handle = blocks_.Add(std::move(block));
    if (handle) byAddress_[start] = handle;
    return handle;
}

bool GlobalHeap::Free(uint16_t handle) {
    Block* block = blocks_.Get(handle);
    if (!block) return false;
    if (--block->references > 0) return true;
    // A block still locked is freed all the same: its owner asked for it, and keeping it
    // would only leak it.
    byAddress_.erase(reinterpret_cast<uintptr_t>(block->Start()));
    blocks_.Remove(handle);
    return true;
}

void* GlobalHeap::Lock(uint16_t handle) {
    Block* block = blocks_.Get(handle);
    if (!block) return nullptr;
    ++block->locks;
    // Referred bytes are read-only; the API hands them out through the same untyped pointer.
    return const_cast<uint8_t*>(block->Start());
}

bool GlobalHeap::Unlock(uint16_t handle) {
    Block* block = blocks_.Get(handle);
    if (!block) return false;
    if (block->locks > 0) --block->locks;
    return block->locks > 0;
}

uint32_t GlobalHeap::Size(uint16_t handle) const {
    const Block* block = blocks_.Get(handle);
    return block ? block->size : 0;
}

uint16_t GlobalHeap::HandleOf(const void* p) const {
    if (!p) return 0;
    auto address = reinterpret_cast<uintptr_t>(p);
    auto it = byAddress_.upper_bound(address);
    if (it == byAddress_.begin()) return 0;
    --it;
    const Block* block = blocks_.Get(it->second);
    return address - it->first < block->size ? it->second : 0;
}

bool GlobalHeap::IsReference(uint16_t handle) const {
    const Block* block = blocks_.Get(handle);
    return block && block->external;
}

size_t GlobalHeap::LiveReferenceCount() const {
    size_t n = 0;
    blocks_.ForEach([&](uint16_t, const Block& b) { n += b.external ? 1 : 0; });
    return n;
}

void GlobalHeap::Clear() {
    blocks_.Clear();
    byAddress_.clear();
}

GlobalHeap& Globals() {
    static GlobalHeap heap;
    return heap;
}

}  // namespace plat::kernel

using plat::kernel::Globals;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    if (plat::ShouldFail(plat::Fault::GlobalAlloc)) return 0;
    // Blocks never move, so GMEM_MOVEABLE needs nothing beyond a handle.
    return Globals().Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
}

void* GlobalLock(HGLOBAL mem) {
    if (plat::ShouldFail(plat::Fault::GlobalLock)) return nullptr;
    return Globals().Lock(mem);
}

BOOL GlobalUnlock(HGLOBAL mem) { return Globals().Unlock(mem) ? TRUE : FALSE; }

HGLOBAL GlobalFree(HGLOBAL mem) {
    if (mem == 0) return 0;
    // The old contract: 0 when freed, the handle itself when it was refused.
    return Globals().Free(mem) ? 0 : mem;
}

DWORD GlobalSize(HGLOBAL mem) { return Globals().Size(mem); }

HGLOBAL GlobalHandleOf(const void* p) { return Globals().HandleOf(p); }
