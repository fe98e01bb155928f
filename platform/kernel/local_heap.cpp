// The local heap's arena and free list, and the API's Local* calls over it.
#include "platform/kernel/local_heap.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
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
    blocks_ = reinterpret_cast<Block*>(starts_ + kGranules);
    Mark(0, kFirstOffset / kAlignment, true);
}

LocalHeap::~LocalHeap() { munmap(arena_, kPagesBytes); }

uint16_t LocalHeap::HandleFor(uint32_t offset, bool moveable) {
    return static_cast<uint16_t>(moveable ? offset + 2 : offset);
}

void LocalHeap::Mark(uint32_t first, uint32_t count, bool taken) {
    for (uint32_t g = first, end = first + count; g < end;) {
        const uint32_t bit = g % 64, n = std::min<uint32_t>(64 - bit, end - g);
        const uint64_t bits = (n == 64 ? ~uint64_t{0} : ((uint64_t{1} << n) - 1)) << bit;
        if (taken)
            taken_[g / 64] |= bits;
        else
            taken_[g / 64] &= ~bits;
        g += n;
    }
}

uint32_t LocalHeap::NextWith(uint32_t from, bool taken, uint32_t limit) const {
    for (uint32_t w = from / 64; w < (limit + 63) / 64; ++w) {
        uint64_t bits = taken ? taken_[w] : ~taken_[w];
        if (w == from / 64) bits &= ~uint64_t{0} << (from % 64);
        if (bits) return std::min(limit, w * 64 + static_cast<uint32_t>(std::countr_zero(bits)));
    }
    return limit;
}

const LocalHeap::Block* LocalHeap::Find(uint16_t handle) const {
    if (handle == 0) return nullptr;
    const bool moveable = handle % kAlignment == 2;
    if (!moveable && handle % kAlignment != 0) return nullptr;
    const uint32_t granule = (moveable ? handle - 2u : handle) / kAlignment;
    return starts_[granule] == (moveable ? kMoveableBlock : kFixedBlock) ? &blocks_[granule] : nullptr;
}

LocalHeap::Block* LocalHeap::Find(uint16_t handle) {
    return const_cast<Block*>(std::as_const(*this).Find(handle));
}

uint16_t LocalHeap::Allocate(uint32_t bytes, bool moveable, bool zeroFill) {
    if (bytes > kMaxBlockBytes) return 0;
    uint32_t size = std::max<uint32_t>((bytes + kAlignment - 1) & ~(kAlignment - 1), kAlignment);
    const uint32_t granules = size / kAlignment;
    uint32_t first = NextWith(0, false);
    for (;;) {
        if (first + granules > kGranules) return 0;
        // Only as far as the block needs: the free space after the last block is most of it.
        const uint32_t end = NextWith(first, true, first + granules);
        if (end - first >= granules) break;
        first = NextWith(end, false);
    }
    Mark(first, granules, true);
    const uint32_t offset = first * kAlignment;
    blocks_[first] = Block{static_cast<uint16_t>(size), static_cast<uint16_t>(bytes), 0};
    starts_[first] = moveable ? kMoveableBlock : kFixedBlock;
    ++live_;
    std::memset(arena_ + offset, zeroFill ? 0 : kUninitialisedByte, size);
    return HandleFor(offset, moveable);
}

bool LocalHeap::Free(uint16_t handle) {
    Block* block = Find(handle);
    if (!block) return false;
    const auto first = static_cast<uint32_t>(block - blocks_);
    Mark(first, block->size / kAlignment, false);
    std::memset(arena_ + first * kAlignment, kUninitialisedByte, block->size);
    starts_[first] = kNoBlock;
    --live_;
    return true;
}

void* LocalHeap::Lock(uint16_t handle) {
    Block* block = Find(handle);
    if (!block) return nullptr;
    ++block->locks;
    return arena_ + (block - blocks_) * kAlignment;
}

bool LocalHeap::Unlock(uint16_t handle) {
    Block* block = Find(handle);
    if (!block) return false;
    if (block->locks > 0) --block->locks;
    return block->locks > 0;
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
    // The nearest block start at or before the offset: a pointer is usually its block's own.
    uint32_t start = offset / kAlignment;
    while (start > 0 && !starts_[start]) --start;
    if (!starts_[start]) return 0;
    return offset - start * kAlignment < blocks_[start].size
               ? HandleFor(start * kAlignment, starts_[start] == kMoveableBlock)
               : 0;
}

uint32_t LocalHeap::Size(uint16_t handle) const {
    const Block* block = Find(handle);
    return block ? block->requested : 0;
}

uint32_t LocalHeap::FreeBytes() const {
    uint32_t n = 0;
    for (uint64_t bits : taken_) n += static_cast<uint32_t>(64 - std::popcount(bits));
    return n * kAlignment;
}

uint32_t LocalHeap::LargestFreeRange() const {
    uint32_t n = 0;
    for (uint32_t first = NextWith(0, false); first < kGranules;) {
        const uint32_t end = NextWith(first, true);
        n = std::max(n, end - first);
        first = NextWith(end, false);
    }
    return n * kAlignment;
}

void LocalHeap::Clear() {
    std::fill(std::begin(taken_), std::end(taken_), 0);
    Mark(0, kFirstOffset / kAlignment, true);
    live_ = 0;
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
