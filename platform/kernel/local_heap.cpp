// The local heap's arena and free list, and the API's Local* calls over it.
#include "platform/kernel/local_heap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/core/faults.h"
#include "platform/win16.h"

namespace plat::kernel {

// A new block's bytes (unless zero-filled) and freed bytes carry this pattern, so that code
// which reads what it never wrote, or a block it already freed, shows up in tests.
constexpr uint8_t kUninitialisedByte = 0xA5;

namespace {
constexpr uint8_t kNoBlock = 0, kFixedBlock = 1, kMoveableBlock = 2;
static_assert(kNoBlock == 0, "a fresh page of starts reads as no block");
}  // namespace

LocalHeap::LocalHeap() {
    void* pages = mmap(nullptr, kPagesBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    arena_ = static_cast<uint8_t*>(pages);
    starts_ = arena_ + kArenaBytes;
    free_[kFirstOffset] = kMaxBlockBytes;
}

LocalHeap::~LocalHeap() { munmap(arena_, kPagesBytes); }

uint16_t LocalHeap::HandleFor(uint32_t offset, const Block& block) {
    return static_cast<uint16_t>(block.moveable ? offset + 2 : offset);
}

std::map<uint32_t, LocalHeap::Block>::const_iterator LocalHeap::Find(uint16_t handle) const {
    if (handle == 0) return blocks_.end();
    bool moveable = handle % kAlignment == 2;
    if (!moveable && handle % kAlignment != 0) return blocks_.end();
    auto it = blocks_.find(moveable ? handle - 2u : handle);
    if (it == blocks_.end() || it->second.moveable != moveable) return blocks_.end();
    return it;
}

std::map<uint32_t, LocalHeap::Block>::iterator LocalHeap::Find(uint16_t handle) {
    auto it = std::as_const(*this).Find(handle);
    return it == blocks_.cend() ? blocks_.end() : blocks_.find(it->first);
}

uint16_t LocalHeap::Allocate(uint32_t bytes, bool moveable, bool zeroFill) {
    if (bytes > kMaxBlockBytes) return 0;
    uint32_t size = std::max<uint32_t>((bytes + kAlignment - 1) & ~(kAlignment - 1), kAlignment);
    auto range = std::find_if(free_.begin(), free_.end(), [&](const auto& r) { return r.second >= size; });
    if (range == free_.end()) return 0;
    uint32_t offset = range->first;
    uint32_t rest = range->second - size;
    free_.erase(range);
    if (rest > 0) free_[offset + size] = rest;
    Block& block = blocks_[offset] = Block{size, bytes, moveable};
    starts_[offset / kAlignment] = moveable ? kMoveableBlock : kFixedBlock;
    std::memset(arena_ + offset, zeroFill ? 0 : kUninitialisedByte, size);
    return HandleFor(offset, block);
}

bool LocalHeap::Free(uint16_t handle) {
    auto it = Find(handle);
    if (it == blocks_.end()) return false;
    uint32_t start = it->first;
    uint32_t length = it->second.size;
    blocks_.erase(it);
    starts_[start / kAlignment] = kNoBlock;
    std::memset(arena_ + start, kUninitialisedByte, length);

    // Merge with the free ranges on either side, so the list never holds two neighbours.
    auto next = free_.lower_bound(start);
    if (next != free_.end() && next->first == start + length) {
        length += next->second;
        next = free_.erase(next);
    }
    if (next != free_.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == start) {
            prev->second += length;
            return true;
        }
    }
    free_[start] = length;
    return true;
}

void* LocalHeap::Lock(uint16_t handle) {
    auto it = Find(handle);
    if (it == blocks_.end()) return nullptr;
    ++it->second.locks;
    return arena_ + it->first;
}

bool LocalHeap::Unlock(uint16_t handle) {
    auto it = Find(handle);
    if (it == blocks_.end()) return false;
    if (it->second.locks > 0) --it->second.locks;
    return it->second.locks > 0;
}

void* LocalHeap::Pointer(uint16_t handle) const {
    if (handle == 0 || handle % kAlignment != 0 || starts_[handle / kAlignment] != kFixedBlock) return nullptr;
    return arena_ + handle;
}

uint16_t LocalHeap::HandleOf(const void* p) const {
    auto address = reinterpret_cast<uintptr_t>(p);
    auto base = reinterpret_cast<uintptr_t>(arena_);
    if (!p || address < base || address - base >= kArenaBytes) return 0;
    auto offset = static_cast<uint32_t>(address - base);
    auto it = blocks_.upper_bound(offset);
    if (it == blocks_.begin()) return 0;
    --it;
    return offset - it->first < it->second.size ? HandleFor(it->first, it->second) : 0;
}

uint32_t LocalHeap::Size(uint16_t handle) const {
    auto it = Find(handle);
    return it == blocks_.end() ? 0 : it->second.requested;
}

uint32_t LocalHeap::FreeBytes() const {
    uint32_t n = 0;
    for (const auto& [offset, length] : free_) n += length;
    return n;
}

uint32_t LocalHeap::LargestFreeRange() const {
    uint32_t n = 0;
    for (const auto& [offset, length] : free_) n = std::max(n, length);
    return n;
}

void LocalHeap::Clear() {
    blocks_.clear();
    free_.clear();
    free_[kFirstOffset] = kMaxBlockBytes;
    // Back to fresh pages: every start is kNoBlock (0) again, and a block's bytes are set
    // when it is made.
    madvise(arena_, kPagesBytes, MADV_DONTNEED);
}

namespace {

[[gnu::noinline, gnu::cold]] LocalHeap* MakeHeap() {
    static LocalHeap heap;
    return &heap;
}

LocalHeap* theHeap = nullptr;

}  // namespace

// Made on first use; after that reached without the check of a function's static, which
// costs list code that follows near pointers in tight loops more than the look-up itself.
LocalHeap& Locals() {
    if (!theHeap) [[unlikely]]
        theHeap = MakeHeap();
    return *theHeap;
}

}  // namespace plat::kernel

using plat::kernel::Locals;

HLOCAL LocalAlloc(UINT flags, UINT bytes) {
    if (plat::ShouldFail(plat::Fault::LocalAlloc)) return 0;
    return Locals().Allocate(bytes, (flags & LMEM_MOVEABLE) != 0, (flags & LMEM_ZEROINIT) != 0);
}

void* LocalLock(HLOCAL mem) { return Locals().Lock(mem); }

BOOL LocalUnlock(HLOCAL mem) { return Locals().Unlock(mem) ? TRUE : FALSE; }

HLOCAL LocalFree(HLOCAL mem) {
    if (mem == 0) return 0;
    // The old contract: 0 when freed, the handle itself when it was refused.
    return Locals().Free(mem) ? 0 : mem;
}

void* LocalPointer(HLOCAL mem) { return Locals().Pointer(mem); }

HLOCAL LocalHandleOf(const void* p) { return Locals().HandleOf(p); }
